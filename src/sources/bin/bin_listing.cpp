/*
 * Guards one process-wide list with a mutex. Replacing and forgetting lock it themselves, so
 * callers must not hold it.
 */
#include "bin_listing.hpp"

namespace sorvane {

BinListing& bin_listing() {
    static BinListing listing;
    return listing;
}

void replace_bin_listing(std::vector<platform::BinEntry> entries) {
    auto& listing = bin_listing();
    std::lock_guard lock(listing.mutex);
    listing.entries = std::move(entries);
}

void forget_bin_listing() {
    replace_bin_listing({});
}

}  // namespace sorvane
