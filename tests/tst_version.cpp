/*
 * Checks the two texts made from a version number, the window caption and the command-line notice,
 * first for made-up versions and then for the build's own. The caption leaves out a revision of
 * zero, while the notice prints it.
 */
#include "editor/version.h"

#include <QTest>

class VersionTest : public QObject
{
    Q_OBJECT

private slots:
    void caption_data();
    void caption();
    void buildIsOnePointZero();
};

void VersionTest::caption_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("notice");

    QTest::newRow("1.0.0") << 1 << 0 << 0 << "MIRVO v1.0" << "MIRVO v1.0.0 does not handle command line switches, etc.";
    QTest::newRow("1.2.3") << 1 << 2 << 3 << "MIRVO v1.2.3" << "MIRVO v1.2.3 does not handle command line switches, etc.";
    // Only the revision is dropped at zero: 2.10.0 keeps its whole minor number and gives v2.10,
    // not v2.1.
    QTest::newRow("2.10.0") << 2 << 10 << 0 << "MIRVO v2.10" << "MIRVO v2.10.0 does not handle command line switches, etc.";
    // A zero major or minor number is still printed.
    QTest::newRow("0.0.12") << 0 << 0 << 12 << "MIRVO v0.0.12" << "MIRVO v0.0.12 does not handle command line switches, etc.";
}

void VersionTest::caption()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    const ProgramVersion version{major, minor, revision};
    QTEST(MainCaption(version), "caption");
    QTEST(CommandLineNotice(version), "notice");
}

void VersionTest::buildIsOnePointZero()
{
    QCOMPARE(MainCaption(BuildVersion()), QStringLiteral("MIRVO v1.0"));
    QCOMPARE(CommandLineNotice(BuildVersion()),
             QStringLiteral("MIRVO v1.0.0 does not handle command line switches, etc."));
}

QTEST_GUILESS_MAIN(VersionTest)
#include "tst_version.moc"
