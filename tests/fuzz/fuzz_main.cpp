// libFuzzer's side of one target: the name is compiled in (QM_FUZZ_TARGET).
#include "fuzz_targets.h"
#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
const qmfuzz::Target *g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Lives for the whole run; libFuzzer keeps its own arguments.
    static int qtArgc = 1;
    static char *qtArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    // A whole application, as the program has: the session target starts an engine, whose
    // view is a widget. No screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(qtArgc, qtArgv);
    qmfuzz::prepare();
    g_target = qmfuzz::find(QM_FUZZ_TARGET);
    if (!g_target) {
        std::fprintf(stderr, "no fuzzing target %s\n", QM_FUZZ_TARGET);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    g_target->run(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
