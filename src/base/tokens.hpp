#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

inline constexpr std::size_t MAX_TOKENS = 8;

// The lower-cased words of a query: at most eight, none empty. Wipes its buffers when destroyed, so
// what the user typed does not linger in freed memory.
class Tokens {
  public:
    Tokens() = default;
    explicit Tokens(std::vector<std::string> words) : words_(std::move(words)) {}
    Tokens(const Tokens&) = delete;
    Tokens& operator=(const Tokens&) = delete;
    Tokens(Tokens&&) = default;
    Tokens& operator=(Tokens&&) = default;
    ~Tokens() { wipe(); }

    const std::vector<std::string>& words() const { return words_; }
    bool empty() const { return words_.empty(); }
    std::size_t size() const { return words_.size(); }
    auto begin() const { return words_.begin(); }
    auto end() const { return words_.end(); }

    // Whether every token occurs in `lowered`, a text already lower-cased like the tokens.
    bool all_in(std::string_view lowered) const;

    void wipe();

  private:
    std::vector<std::string> words_;
};

// Splits at White_Space, lower-cases each word fully, keeps the first eight.
Tokens make_tokens(std::string_view query);

}  // namespace sorvane
