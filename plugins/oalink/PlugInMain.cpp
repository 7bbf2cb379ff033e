// The plug-in object's life: construction, init with the once-per-process kit set-up, the
// information text, the setters, and the failure lines every operation shares.
#include "oaPlugInMain.h"

#include "kit/KitFailures.h"
#include "release/ReleaseForms.h"

#include <cstdio>

using namespace OpenAccess_4;
using namespace oalink;

namespace {

// Set once the kit is set up and its default library definitions were read; never cleared.
bool kitInitialised = false;

} // namespace

namespace oalink {

// The character classes of the component reading's text-width estimate.
const QString narrowTextChars = QStringLiteral("iIl[],.:;'|");
const QString wideTextChars = QStringLiteral("L_-~<>");

} // namespace oalink

oaPlugInMain::oaPlugInMain() : QObject(nullptr) {}

// The kit keeps what is open: nothing is closed with the object.
oaPlugInMain::~oaPlugInMain() = default;

void oaPlugInMain::initOpenAccess()
{
    if (kitInitialised)
        return;
    const KitRevision revision = kitInterfaceRevision();
    trace("init oa! (release %d . %d)\n", int(revision.major), int(revision.minor));
    oaDesignInit(revision.major, revision.minor);
    trace("open libs");
    oaLibDefList::openLibs();
    trace(", get top list");
    kitInitialised = true;
    if (!oaLibDefList::getTopList()) {
        trace(", create 'lib.defs'");
        findLibDefs();
    }
    trace(".\n");
}

void oaPlugInMain::init(bool on)
{
    saveMode = 0;
    setVerbose(on);
    runPrinted("init", [&] {
        initOpenAccess();
        technologyWarnings = true;
        // The technology a via of the save in progress opened is not kept across an init.
        if (save)
            save->tech = nullptr;
        trace("oa init plugin done\n");
    });
}

QString oaPlugInMain::getInfo()
{
    QString text;
    // Any failure ends the text where it stands; the set-up itself is treated the same way.
    runSilently([&] {
        initOpenAccess();
        text += QStringLiteral("OpenAccess Version:\r\n");
        trace("read oa info...\n");
        std::vector<const oaBuildInfo *> packages;
        oaBuildInfo::getPackages(packages);
        for (const oaBuildInfo *p : packages) {
            text += QStringLiteral("%1 %2.%3.%4 \r\n\t(%5, %6)\r\n")
                        .arg(QString::fromUtf8(p->getPackageName()))
                        .arg(p->getMajorReleaseNum())
                        .arg(p->getMinorReleaseNum())
                        .arg(p->getBuildNum())
                        .arg(QString::fromUtf8(p->getBuildName()), QString::fromUtf8(p->getBuildTime()));
            trace("%s\n", p->getBuildName());
        }
        text += QStringLiteral("\r\n");
        const auto line = [&](const char *label, const oaChar *dir) {
            if (dir)
                text += QString::fromLatin1(label) + QString::fromUtf8(dir) + QStringLiteral("\r\n");
        };
        line("Install Dir:\t", InstallDir::getInstallDir());
        line("Binary Dir:\t", InstallDir::getBinDir());
        line("Library Dir:\t", InstallDir::getLibDir());
        line("Data Dir:  \t", InstallDir::getDataDir());
        line("PlugIn Dir:\t", oaPlugInMgr::getPlugInDir());
        if (const oaPlugInMgr *manager = oaPlugInMgr::getPlugInMgr()) {
            oaString path;
            manager->getPlugInSearchPath(path);
            if (!path.isEmpty())
                text += QStringLiteral("PlugInPath:\t") + oaStringText(path) + QStringLiteral("\r\n");
        }
        if (oaLibDefList *top = oaLibDefList::getTopList()) {
            oaString path;
            top->getFullPath(path);
            text += QStringLiteral("lib.defs file:\t") + oaStringText(path) + QStringLiteral("\r\n");
        } else {
            text += QStringLiteral("lib.defs file not found\r\n");
        }
    });
    return text;
}

void oaPlugInMain::setTechnologyWarnings(bool on) { technologyWarnings = on; }

void oaPlugInMain::setLayerLimits(int layerCount, int datatypeCount)
{
    layerLimit = layerCount;
    datatypeLimit = datatypeCount;
}

void oaPlugInMain::setGlobalNetPattern(QString regexp) { globalNetPattern = regexp; }

void oaPlugInMain::setCellExists(bool exists) { cellExistsAnswer = exists; }

void oaPlugInMain::setSaveMode(int mode) { saveMode = mode; }
