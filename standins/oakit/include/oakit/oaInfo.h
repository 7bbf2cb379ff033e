// Kit set-up and what the kit tells about itself: interface revision, packages, directories.
#pragma once

#include <oakit/oaBase.h>

#include <vector>

namespace OpenAccess_4 {

// Sets the kit up for a client built against interface revision major.minor; throws when the
// installed kit does not offer that revision. Calling it again with the same revision does nothing.
void oaDesignInit(oaUInt4 major, oaUInt4 minor, oaUInt4 dataModel = 4);

class oaBuildInfo
{
public:
    // The kit's packages in their order.
    static void getPackages(std::vector<const oaBuildInfo *> &out);
    const oaChar *getPackageName() const { return packageName; }
    oaUInt4 getMajorReleaseNum() const { return major; }
    oaUInt4 getMinorReleaseNum() const { return minor; }
    oaUInt4 getBuildNum() const { return build; }
    const oaChar *getBuildName() const { return buildName; }
    const oaChar *getBuildTime() const { return buildTime; }

    const oaChar *packageName = "";
    oaUInt4 major = 0, minor = 0, build = 0;
    const oaChar *buildName = "";
    const oaChar *buildTime = "";
};

// The kit's directories; null where the kit has none.
class InstallDir
{
public:
    static const oaChar *getInstallDir();
    static const oaChar *getBinDir();
    static const oaChar *getLibDir();
    static const oaChar *getDataDir();
};

class oaPlugInMgr
{
public:
    static oaPlugInMgr *getPlugInMgr();
    static const oaChar *getPlugInDir();
    void getPlugInSearchPath(oaString &out) const { out = searchPath; }

    oaString searchPath;
};

} // namespace OpenAccess_4
