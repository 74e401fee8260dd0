/*
 * Maps the name of a fuzz target to its function, sets the process up and ends it when a rule is
 * broken. find() searches the fixed list that targets() holds. prepare() has to run before the
 * targets that look files up under HOME. fail() does not return.
 */
#include "fuzz_targets.h"
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace qmfuzz {

const std::vector<Target> &targets()
{
    static const std::vector<Target> list{
        {"json", &json},
        {"ndjson", &ndjson},
        {"stream_json", &streamJson},
        {"markdown", &markdown},
        {"links", &links},
        {"path_segment", &pathSegment},
        {"git_diff", &gitDiff},
        {"update_manifest", &updateManifest},
        {"ordered_json", &orderedJson},
        {"ai_config", &aiConfig},
        {"reply", &reply},
        {"reply_ordered", &replyOrdered},
        {"session", &session},
        {"prefs", &prefs},
        {"service_url", &serviceUrl},
        {"deep_link_lines", &deepLinkLines},
        {"json_rows", &jsonRows},
    };
    return list;
}

const Target *find(std::string_view name)
{
    // The list lives until the process ends, so the pointer stays valid. Names match exactly; an
    // unknown one gives null.
    for (const Target &t : targets())
        if (name == t.name)
            return &t;
    return nullptr;
}

void prepare()
{
    // The AI tools' files are looked up under HOME: a folder of this process only.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/qm-fuzz-home-XXXXXX"));
    // home is static because its destructor deletes the folder that HOME names.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    QDir(home.path()).mkpath(QStringLiteral(".cursor"));
    // Damaged inputs are the rule here; each would log a warning.
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
}

void fail(const char *target, const QString &what)
{
    std::fprintf(stderr, "[fuzz %s] rule broken: %s\n", target, what.toUtf8().constData());
    std::fflush(stderr);
    // abort() raises SIGABRT, which a fuzzer counts as a crash on this input.
    std::abort();
}

} // namespace qmfuzz
