// Every stored fuzzing input (the seed corpora and each input that once broke a rule)
// through the same entry points as the fuzzers, so a fixed fault stays fixed.
#include "test_main.h"
#include "fuzz_targets.h"
#include <QDir>
#include <QFile>
#include <QTest>

class FuzzReplayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qmfuzz::prepare(); }

    void storedInputs_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        const QDir root(QStringLiteral(QM_FUZZ_INPUTS));
        for (const qmfuzz::Target &t : qmfuzz::targets()) {
            int count = 0;
            for (const char *kind : {"corpus", "failed"}) {
                const QDir dir(root.filePath(QStringLiteral("%1/%2").arg(QLatin1String(kind), QLatin1String(t.name))));
                for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
                    QTest::addRow("%s/%s/%s", kind, t.name, qPrintable(name)) << QString::fromLatin1(t.name) << dir.filePath(name);
                    ++count;
                }
            }
            if (count == 0)
                qFatal("no stored inputs for the fuzzing target %s", t.name);
        }
    }
    void storedInputs()
    {
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
        const QByteArray bytes = f.readAll();
        // A broken rule aborts with its message, as under the fuzzer.
        qmfuzz::find(target.toStdString())->run(bytes);
    }
};

QM_TEST_MAIN(FuzzReplayTest)
#include "fuzz_replay_test.moc"
