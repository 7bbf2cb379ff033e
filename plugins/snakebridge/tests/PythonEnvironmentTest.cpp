// Python home and module path planned from the application directory.
#include "../engine/PythonEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using sb::planPythonEnvironment;

// The application directory is bin under a temporary root and the bundle sits beside it in
// python/python311; the plan must take that folder as home and list four path entries: the python
// folder, home, home's lib/python3.11 and that library's site-packages.
TEST(PythonEnvironment, BundledInstallationBesideTheApplication)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    QDir(root.path()).mkpath(QStringLiteral("python/python311"));
    // Expectations use the root's canonical path, because a temporary root may be reached through
    // a symbolic link and the plan's paths are compared in canonical form.
    const QString base = QDir(root.path()).canonicalPath();
    const auto plan = planPythonEnvironment(root.filePath(QStringLiteral("bin")), QStringLiteral("python311"));
    EXPECT_EQ(plan.home, base + QStringLiteral("/python/python311"));
    EXPECT_EQ(plan.pythonPath,
              QStringList({base + "/python", base + "/python/python311", base + "/python/python311/lib/python3.11",
                           base + "/python/python311/lib/python3.11/site-packages"}));
    // Four entries joined give three ':' separators.
    EXPECT_EQ(sb::joinPathList(plan.pythonPath).count(QLatin1Char(':')), 3);
}

// A python folder with no python311 inside gives no home, but the python folder alone still goes
// on the path.
TEST(PythonEnvironment, OnlyThePythonFolder)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    QDir(root.path()).mkpath(QStringLiteral("python"));
    const auto plan = planPythonEnvironment(root.filePath(QStringLiteral("bin")), QStringLiteral("python311"));
    EXPECT_TRUE(plan.home.isEmpty());
    EXPECT_EQ(plan.pythonPath, QStringList({QDir(root.path()).canonicalPath() + "/python"}));
}

TEST(PythonEnvironment, NothingBundledLeavesTheSystemsPython)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    // An application directory with nothing beside it, an empty string and a directory that does
    // not exist must each leave both home and path empty.
    for (const QString &app : {root.filePath(QStringLiteral("bin")), QString(), root.filePath(QStringLiteral("gone"))}) {
        const auto plan = planPythonEnvironment(app, QStringLiteral("python311"));
        EXPECT_TRUE(plan.home.isEmpty());
        EXPECT_TRUE(plan.pythonPath.isEmpty());
    }
}
