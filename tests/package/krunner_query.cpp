// KRunner's own matching, without its window: Plasma's RunnerManager loads the runners the user's
// krunnerrc switches on (D-Bus runners from krunner/dbusplugins in the data folders), asks them all
// for WORDS and prints each match as one JSON object a line, after a first line naming the runners
// it loaded. With MATCH_TEXT it then runs the match of that text as choosing it in KRunner does,
// with the action of ACTION_TEXT when given.
// Usage: krunner_query WORDS [MATCH_TEXT [ACTION_TEXT]]
// Exit status: 0 done, 1 no match of MATCH_TEXT, 2 bad usage, 3 no answer within a minute.
#include <KRunner/AbstractRunner>
#include <KRunner/QueryMatch>
#include <KRunner/RunnerManager>
#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>

namespace {

void print(const QJsonObject& object) {
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

QJsonObject describe(Plasma::RunnerManager& manager, const Plasma::QueryMatch& match) {
    QJsonArray urls, actions;
    for (const auto& url : match.urls()) urls.append(url.toString(QUrl::FullyEncoded));
    for (auto* action : manager.actionsForMatch(match)) actions.append(action->text());
    return {{"runner", match.runner()->id()},
            {"id", match.id()},
            {"text", match.text()},
            {"subtext", match.subtext()},
            {"icon", match.iconName()},
            {"relevance", match.relevance()},
            {"urls", urls},
            {"actions", actions}};
}

// Runs the match of `text` with the action of `action_text` (none when empty); false when no
// match has that text.
bool run_match(Plasma::RunnerManager& manager, const QString& text, const QString& action_text) {
    for (auto match : manager.matches()) {
        if (match.text() != text) continue;
        for (auto* action : manager.actionsForMatch(match))
            if (action->text() == action_text) match.setSelectedAction(action);
        manager.run(match);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: krunner_query WORDS [MATCH_TEXT [ACTION_TEXT]]\n");
        return 2;
    }
    const QString words = QString::fromUtf8(argv[1]);
    const QString match_text = argc > 2 ? QString::fromUtf8(argv[2]) : QString();
    const QString action_text = argc > 3 ? QString::fromUtf8(argv[3]) : QString();

    Plasma::RunnerManager manager(QStringLiteral("krunnerrc"));
    QTimer::singleShot(60'000, &app, [] {
        std::fprintf(stderr, "krunner_query: no answer within a minute\n");
        QCoreApplication::exit(3);
    });
    QObject::connect(&manager, &Plasma::RunnerManager::queryFinished, &app, [&] {
        QJsonArray runners;
        for (auto* runner : manager.runners()) runners.append(runner->id());
        print({{"runners", runners}});
        for (const auto& match : manager.matches()) print(describe(manager, match));
        const bool ran = match_text.isEmpty() || run_match(manager, match_text, action_text);
        // The runner's call leaves on the bus from the event loop: give it a moment to.
        QTimer::singleShot(1000, &app, [ran] { QCoreApplication::exit(ran ? 0 : 1); });
    });
    manager.launchQuery(words);
    return app.exec();
}
