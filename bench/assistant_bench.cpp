// The assistant's chat page as a heavy user grows it, each figure against its own small
// form in the same run: opening a stored record of 500 turns against one of 5 (to the first
// painted frame that shows messages, and to the frame where the list stands at its end), a
// keystroke in the composer over either record, and an answer of 200 KB of Markdown
// against one of 2 KB, streamed by the stand-in in the same number of chunks, from the send
// to the first frame that shows the whole answer. While the long answer comes and the list
// settles, a 10 ms timer measures how late the main thread lets it fire: the longest stall.
// Every round stores and streams texts of its own, so nothing of an earlier round stands in.
#include "bench_run.h"
#include "core/prefs.h"
#include "core/theme.h"
#include "features/assistant/assistant_composer.h"
#include "features/assistant/assistant_controller.h"
#include "features/assistant/assistant_parts.h"
#include "features/assistant/assistant_screen.h"
#include "ui/markdown/markdown_text.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 7;
constexpr int kChunks = 16;

qm::AssistantController &controller() { return qm::providers::appContainer->notifier(qm::assistant_controller::assistantProvider); }

// An answer of the kind the service writes, about `bytes` long; `seed` makes it its own.
QString answer(int seed, int bytes)
{
    QString out;
    int part = 0;
    while (out.size() < bytes) {
        const QString n = QString::number(seed) + QLatin1Char('.') + QString::number(part);
        switch (part++ % 5) {
        case 0: out += QStringLiteral("## Section %1\n\n").arg(n); break;
        case 1:
            out += QStringLiteral("I looked into **site%1.example.com** and its `meta description` tags; the crawl of %1 "
                                  "found pages without one, and [the report](https://example.com/r/%1) lists them all.\n\n")
                       .arg(n);
            break;
        case 2:
            out += QStringLiteral("- Broken links on %1: **23**\n- Average health: *71*\n- Most frequent issue: missing "
                                  "alt texts on product images (%1)\n")
                       .arg(n);
            break;
        case 3: out += QStringLiteral("1. Fix the critical issues of %1 first.\n2. Then the serious ones.\n\n").arg(n); break;
        default:
            out += QStringLiteral("A longer paragraph for %1 that wraps over several lines at the chat's width, as "
                                  "the agent's summaries do when they explain what they found, what they changed and "
                                  "what the owner still has to check before the next crawl runs.\n\n")
                       .arg(n);
        }
    }
    return out;
}

QJsonObject record(int seed, int turns)
{
    QJsonArray messages;
    for (int i = 0; i < turns; ++i) {
        messages.append(qm::AsMsg::user(QStringLiteral("Question %1 of round %2: how are my sites doing?").arg(i).arg(seed)).toJson());
        messages.append(
            qm::AsMsg{QStringLiteral("assistant"), answer(seed * 1000 + i, 600), QStringLiteral("quill-pro · 4 turns"), false}.toJson());
    }
    return {{"messages", messages}, {"engine", "server"}};
}

// Stores a record and waits for it to be written.
void store(const QString &key, const QJsonObject &value)
{
    const auto write = [](QString k, QJsonObject v) -> QCoro::Task<bool> {
        co_await qm::Prefs::setJson(std::move(k), std::move(v));
        co_return true;
    };
    bench::finish(write(key, value), "the stored record");
}

qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// How late a 10 ms timer fires at worst while it runs.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed() / 1000;
            m_worst = std::max(m_worst, now - m_last - 10000);
            m_last = now;
        });
    }
    void start()
    {
        m_worst = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    qint64 stop()
    {
        m_timer.stop();
        return m_worst;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

struct Bench {
    std::unique_ptr<bench::PageRoot> root;

    void clear()
    {
        while (QLayoutItem *item = root->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    qm::AssistantScreen *screen() const { return static_cast<qm::AssistantScreen *>(root->layout()->itemAt(0)->widget()); }

    // The time from `clock`'s start to the first frame that shows `done` (µs).
    static qint64 frameUntil(const QElapsedTimer &clock, bench::PageRoot *root, const std::function<bool()> &done, const char *what)
    {
        const qint64 t = root->frameUntil(clock, done, 60000);
        if (t < 0) {
            std::fprintf(stderr, "%s: no frame showed it within 60 s\n", what);
            bench::fail("a frame never came");
        }
        return t;
    }

    static void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
};

bool shownIn(QWidget *w) { return w->isVisibleTo(w->window()) && !w->visibleRegion().isEmpty(); }

// Some message's bubble is painted on the page.
bool showsMessages(qm::AssistantScreen *s)
{
    for (auto *b : s->findChildren<qm::assistant_view::AssistantBubble *>())
        if (shownIn(b))
            return true;
    for (auto *b : s->findChildren<qm::assistant_view::UserBubble *>())
        if (shownIn(b))
            return true;
    return false;
}

// The answer holding `text` is painted.
bool showsAnswer(qm::AssistantScreen *s, const QString &text)
{
    for (auto *b : s->findChildren<qm::assistant_view::AssistantBubble *>())
        if (b->message().content == text && shownIn(b))
            if (auto *md = b->findChild<qm::ui::MarkdownText *>(); md && md->text() == text && shownIn(md))
                return true;
    return false;
}

// The list stands still at its end.
bool atEnd(qm::AssistantScreen *s)
{
    const QScrollBar *bar = s->chatList()->verticalScrollBar();
    static int last = -1;
    const bool still = bar->value() == last;
    last = bar->value();
    return still && bar->value() == bar->maximum();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    bench::SignedInRun run;
    QTemporaryDir dir;
    qm::Prefs::initWith(std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
    const QString key =
        QStringLiteral("qm.assistant.") + qm::providers::appContainer->read(qm::store::orgIdProvider).valueOr(QStringLiteral("-"));

    Bench b;
    b.root = std::make_unique<bench::PageRoot>();
    auto *layout = new QVBoxLayout(b.root.get());
    layout->setContentsMargins(0, 0, 0, 0);
    new qm::ThemeHost(b.root.get(), qm::AppThemeMode::dark);
    b.root->resize(1360, 860);
    b.root->show();

    // Opens the page over a record of `turns`; the first frame with messages, and the frame
    // at the list's end.
    const auto openRecord = [&](int seed, int turns, qint64 *atTheEnd) {
        b.clear();
        store(key, record(seed, turns));
        qm::providers::appContainer->invalidate(qm::assistant_controller::assistantProvider);
        Bench::settle();
        QElapsedTimer clock;
        clock.start();
        auto *screen = new qm::AssistantScreen;
        b.root->layout()->addWidget(screen);
        const qint64 first = Bench::frameUntil(
            clock, b.root.get(), [screen] { return showsMessages(screen); }, "a record's messages");
        *atTheEnd = Bench::frameUntil(
            clock, b.root.get(), [screen] { return atEnd(screen); }, "a record's end");
        Bench::settle();
        return first;
    };
    const auto keystroke = [&] {
        QWidget *edit = b.screen()->composer()->edit();
        edit->setFocus();
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(edit, &release);
        QCoreApplication::processEvents();
        b.root->repaint();
        const qint64 t = clock.nsecsElapsed() / 1000;
        Bench::settle();
        return t;
    };
    // Streams an answer of `bytes` into an empty chat; the frame that shows it whole.
    StallMeter meter;
    const auto longAnswer = [&](int seed, int bytes, qint64 *stall) {
        b.clear();
        store(key, QJsonObject{{"messages", QJsonArray()}, {"engine", "server"}});
        qm::providers::appContainer->invalidate(qm::assistant_controller::assistantProvider);
        auto *screen = new qm::AssistantScreen;
        b.root->layout()->addWidget(screen);
        QElapsedTimer wait;
        wait.start();
        Bench::frameUntil(
            wait, b.root.get(), [] { return controller().state().config.has_value(); }, "the configuration");
        Bench::settle();
        const QString text = answer(seed, bytes);
        QList<QByteArray> chunks;
        for (const QJsonObject &e : {QJsonObject{{"type", "step"}, {"tools", QJsonArray{"list_sites"}}},
                                     QJsonObject{{"type", "step"}, {"tools", QJsonArray{"get_issues"}}}})
            chunks << QJsonDocument(e).toJson(QJsonDocument::Compact) + '\n';
        const QByteArray done = QJsonDocument(QJsonObject{{"type", "done"}, {"text", text}, {"model", "quill-pro"}, {"turns", 3}})
                                    .toJson(QJsonDocument::Compact)
            + '\n';
        const qsizetype piece = (done.size() + kChunks - 1) / kChunks;
        for (qsizetype at = 0; at < done.size(); at += piece)
            chunks << done.mid(at, piece);
        run.server.script(qm::standin::Script::stream(QStringLiteral("assistant"), chunks, 2).onMethod("POST"));
        meter.start();
        QElapsedTimer clock;
        clock.start();
        controller().send(QStringLiteral("Everything about round %1, please").arg(seed));
        const qint64 shown = Bench::frameUntil(
            clock, b.root.get(), [&] { return showsAnswer(screen, text); }, "the long answer");
        Bench::frameUntil(
            clock, b.root.get(), [&] { return !controller().state().busy && atEnd(screen); }, "the answer's end");
        *stall = meter.stop();
        Bench::settle();
        return shown;
    };

    struct Pair {
        std::vector<qint64> small, large;
    };
    Pair first, end, keys, stream, stalls;
    int seed = int(QDateTime::currentSecsSinceEpoch() % 100000) * 10;
    for (int round = 0; round < kRounds; ++round) {
        qint64 e = 0;
        first.small.push_back(openRecord(++seed, 5, &e));
        end.small.push_back(e);
        keys.small.push_back(keystroke());
        first.large.push_back(openRecord(++seed, 500, &e));
        end.large.push_back(e);
        keys.large.push_back(keystroke());
        qint64 s = 0;
        stream.small.push_back(longAnswer(++seed, 2 * 1024, &s));
        stalls.small.push_back(s);
        stream.large.push_back(longAnswer(++seed, 200 * 1024, &s));
        stalls.large.push_back(s);
    }

    const auto line = [](const char *what, const Pair &p) {
        const qint64 large = median(p.large);
        const qint64 small = median(p.small);
        std::printf("%-52s %8.1f ms   base %7.1f ms   ratio %.2f\n", what, large / 1000.0, small / 1000.0,
                    double(large) / double(std::max<qint64>(1, small)));
    };
    std::printf("median of %d rounds, window 1360 x 860, %s; each against its small form\n", kRounds,
                qgetenv("QT_QPA_PLATFORM").constData());
    line("assistant record, 500 turns vs 5, first frame", first);
    line("assistant record, 500 turns vs 5, at its end", end);
    line("assistant composer keystroke, 500 turns vs 5", keys);
    line("assistant answer, 200 KB vs 2 KB, shown whole", stream);
    std::printf("%-52s %8.1f ms   base %7.1f ms\n", "assistant answer, 200 KB vs 2 KB, longest stall",
                *std::max_element(stalls.large.begin(), stalls.large.end()) / 1000.0,
                *std::max_element(stalls.small.begin(), stalls.small.end()) / 1000.0);
    return 0;
}
