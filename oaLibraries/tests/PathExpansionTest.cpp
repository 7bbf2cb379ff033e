// Environment references and library path expansion, table-driven.
#include <oaLibraries/PathExpansion.h>
#include "TestSupport.h"

using testsupport::EnvGuard;

namespace {

// Sets HOME to a temporary home, PX_FOO to "/f", PX_EMPTY to empty and PX_REC to the literal
// "$PX_FOO". It unsets PX_UNSET and DAV_KIT_DIR. The guards restore every variable in reverse
// order when the object is destroyed.
struct Env {
    QTemporaryDir tmp;
    QString home;
    EnvGuard h, foo, empty, rec, unset, kit;
    // home must be declared before h, because members are initialised in declaration order and h's
    // value is built from home.
    Env()
        : home(tmp.path() + "/home"), h("HOME", home.toUtf8()), foo("PX_FOO", QByteArray("/f")),
          empty("PX_EMPTY", QByteArray("")), rec("PX_REC", QByteArray("$PX_FOO")), unset("PX_UNSET", std::nullopt),
          kit("DAV_KIT_DIR", std::nullopt)
    {
        QDir().mkpath(home);
    }
};

} // namespace

TEST(PathExpansion, EnvironmentReferences)
{
    Env env;
    // With DAV_KIT_DIR unset, $DAV_KIT_DIR expands to HOME/Plandrel in either case of spelling.
    // Its expectations depend on HOME already being set by Env.
    const QString kit = env.home + "/Plandrel";
    const struct {
        const char *in;
        QString out;
    } cases[] = {
        {"$PX_FOO/x", "/f/x"},
        {"${PX_FOO}x", "/fx"},
        {"$PX_FOOx", "$PX_FOOx"},          // longest run of name characters: PX_FOOx is unset
        {"${PX_FOO", "${PX_FOO"},          // no closing brace: the rest stays
        {"a/${PX_FOO/$PX_FOO", "a/${PX_FOO/$PX_FOO"},
        {"a$", "a$"},
        {"$/x", "$/x"},
        {"${}y", "${}y"},
        {"$$PX_FOO", "$/f"},
        {"$PX_EMPTY/x", "/x"},              // set to empty counts as set
        {"$PX_UNSET/u", "$PX_UNSET/u"},
        {"${PX_UNSET}/u", "${PX_UNSET}/u"},
        {"$DAV_KIT_DIR/k", kit + "/k"},
        {"${dav_kit_dir}/k", kit + "/k"},
        {"$PX_REC/z", "$PX_FOO/z"},         // a value is not expanded again
        {"${PX_FOO}${PX_FOO}", "/f/f"},
        {"plain text", "plain text"},
        {"", ""},
    };
    // Among the cases, "$$PX_FOO" gives "$/f": the first "$" has no name after it and stays
    // literal, and the second starts $PX_FOO.
    for (const auto &c : cases)
        EXPECT_EQ(expandEnvironment(QString::fromUtf8(c.in)).toStdString(), c.out.toStdString()) << c.in;
}

TEST(PathExpansion, DavKitDirFromEnvironmentWins)
{
    Env env;
    // This guard is destroyed before env's, so DAV_KIT_DIR goes back to unset first and then to
    // its value before the test.
    EnvGuard kit("DAV_KIT_DIR", QByteArray("/opt/kit"));
    EXPECT_EQ(expandEnvironment("$DAV_KIT_DIR/x"), QStringLiteral("/opt/kit/x"));
}

TEST(PathExpansion, LibraryPaths)
{
    Env env;
    const QString h = env.home;
    // The relative base "relbase" resolves against the process's current directory, captured here
    // before the cases are built.
    const QString cwd = QDir::currentPath();
    const struct {
        const char *in;
        const char *base;
        QString out;
    } cases[] = {
        {"", "/base", ""},
        {"/abs/lib", "/base", "/abs/lib"},
        {"rel/lib", "/base", "/base/rel/lib"},
        {"  rel/lib  ", "/base", "/base/rel/lib"},
        {"\"/a b/c\"", "/base", "/a b/c"},
        {"'q/x'", "/base", "/base/q/x"},
        {"\"/mixed'", "/base", "/base/\"/mixed'"},
        {"$HOME/libs", "/base", h + "/libs"},
        {"$home/libs", "/base", h + "/libs"},
        {"${HOME}/libs", "/base", h + "/libs"},
        {"${Home}/libs", "/base", h + "/libs"},
        {"$HOMEDIR", "/base", h + "DIR"},
        {"$PX_FOO/../q", "/base", "/q"},
        {"a//b/./c/", "/base", "/base/a/b/c"},
        {"../up", "/base/sub", "/base/up"},
        {"x", "relbase", cwd + "/relbase/x"},
        {"$PX_UNSET/lib", "/base", "/base/$PX_UNSET/lib"},
    };
    // Unlike expandEnvironment, "$HOMEDIR" expands its HOME prefix. Mismatched quotes are not
    // stripped, and an unresolved reference leaves a relative path joined to the base.
    for (const auto &c : cases) {
        EXPECT_EQ(expandLibraryPath(QString::fromUtf8(c.in), QString::fromUtf8(c.base)).toStdString(),
                  c.out.toStdString())
            << c.in << " against " << c.base;
    }
}
