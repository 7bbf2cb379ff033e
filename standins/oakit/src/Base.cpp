// Value types, the call counter with its armed fault, set-up and what the kit tells about itself.
#include "KitState.h"

#include <oaLibraries/NameMapping.h>

#include <oakit/oaKitTesting.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <dlfcn.h>

#include <cstring>

namespace OpenAccess_4 {

// A null pointer gives an empty string; otherwise the bytes up to the first NUL are copied.
oaString::oaString(const oaChar *text) : data(text ? QByteArray(text) : QByteArray()) {}

// With an explicit length exactly that many bytes are taken, NULs included; a null pointer still
// gives an empty string whatever the length.
oaString::oaString(const oaChar *text, oaUInt4 length) : data(text ? QByteArray(text, qsizetype(length)) : QByteArray())
{
}

// Valid UTF-8 is decoded as such; any other bytes are read one byte per Latin-1 character, so
// every byte sequence yields some text.
QString oaString::text() const
{
    // A stateless decoder carries nothing between calls, so hasError below reflects only this
    // string's bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(data);
    if (!utf8.hasError())
        return decoded;
    return QString::fromLatin1(data);
}

oaPoint oaBox::getCenter() const
{
    // The sums are taken in 64 bits so two large coordinates cannot overflow before halving. The
    // division truncates toward zero: left -3 and right 0 give a centre x of -1.
    return oaPoint(oaCoord((std::int64_t(left()) + right()) / 2), oaCoord((std::int64_t(bottom()) + top()) / 2));
}

oaBox oaPointArray::getBBox() const
{
    // An empty array has no extent and gives a default box.
    if (points.empty())
        return oaBox();
    // The bounds start from the first point rather than from 0, so a box far from the origin is
    // not stretched to reach it; the loop revisits that point harmlessly.
    oaCoord l = points[0].x(), b = points[0].y(), r = l, t = b;
    for (const oaPoint &p : points) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        b = std::min(b, p.y());
        t = std::max(t, p.y());
    }
    return oaBox(l, b, r, t);
}

// A value inside 0..count-1 is looked up by index; anything else, negatives included, comes back
// as its decimal number, e.g. 7 with count 5 gives "7".
oaString oakitdetail::enumName(const char *const *names, int count, int value)
{
    if (value >= 0 && value < count)
        return oaString(names[value]);
    return oaString(QByteArray::number(value));
}

// Only "write" and "read" are accepted: "read" leaves v at 0, and any other name throws.
oaLibAccess::oaLibAccess(const oaString &name) : v(0)
{
    const QByteArray n = name.bytes();
    if (n == "write")
        v = oacWriteLibAccess;
    else if (n != "read")
        oakit::fail(QStringLiteral("unknown library access \"%1\"").arg(name.text()));
}

// Every value other than write access is named "read".
oaString oaLibAccess::getName() const { return oaString(v == oacWriteLibAccess ? "write" : "read"); }

// A linear search of a fixed table; a type not listed is named "Invalid".
oaString oaType::getName() const
{
    struct Entry
    {
        oaTypeEnum type;
        const char *name;
    };
    static const Entry kNames[] = {
        {oacLibType, "Lib"}, {oacCellType, "Cell"}, {oacViewType, "View"}, {oacCellViewType, "CellView"},
        {oacDMFileType, "DMFile"}, {oacLibDMDataType, "LibDMData"}, {oacCellDMDataType, "CellDMData"},
        {oacCellViewDMDataType, "CellViewDMData"}, {oacDesignType, "Design"}, {oacBlockType, "Block"},
        {oacArcType, "Arc"}, {oacDonutType, "Donut"}, {oacDotType, "Dot"}, {oacEllipseType, "Ellipse"},
        {oacLineType, "Line"}, {oacPathType, "Path"}, {oacPathSegType, "PathSeg"}, {oacPolygonType, "Polygon"},
        {oacRectType, "Rect"}, {oacTextType, "Text"}, {oacEvalTextType, "EvalText"},
        {oacPropDisplayType, "PropDisplay"}, {oacAttrDisplayType, "AttrDisplay"},
        {oacTextOverrideType, "TextOverride"}, {oacInstPropDisplayType, "InstPropDisplay"},
        {oacInstAttrDisplayType, "InstAttrDisplay"}, {oacPRBoundaryType, "PRBoundary"},
        {oacSnapBoundaryType, "SnapBoundary"}, {oacAreaBoundaryType, "AreaBoundary"},
        {oacClusterBoundaryType, "ClusterBoundary"}, {oacStdViaType, "StdVia"}, {oacCustomViaType, "CustomVia"},
        {oacCustomViaHeaderType, "CustomViaHeader"}, {oacStdViaHeaderType, "StdViaHeader"},
        {oacScalarInstType, "ScalarInst"}, {oacVectorInstBitType, "VectorInstBit"},
        {oacArrayInstType, "ArrayInst"}, {oacVectorInstType, "VectorInst"},
        {oacVectorInstDefType, "VectorInstDef"}, {oacInstTermType, "InstTerm"}, {oacScalarNetType, "ScalarNet"},
        {oacBusNetBitType, "BusNetBit"}, {oacBusNetType, "BusNet"}, {oacBusTermType, "BusTerm"},
        {oacBusTermBitType, "BusTermBit"}, {oacScalarTermType, "ScalarTerm"}, {oacBundleNetType, "BundleNet"},
        {oacBundleTermType, "BundleTerm"}, {oacPinType, "Pin"}, {oacGroupType, "Group"},
        {oacIntPropType, "IntProp"}, {oacFloatPropType, "FloatProp"}, {oacStringPropType, "StringProp"},
        {oacAppPropType, "AppProp"}, {oacDoublePropType, "DoubleProp"}, {oacBooleanPropType, "BooleanProp"},
        {oacHierPropType, "HierProp"}, {oacTimePropType, "TimeProp"}, {oacEnumPropType, "EnumProp"},
        {oacTechType, "Tech"}, {oacPhysicalLayerType, "PhysicalLayer"}, {oacDerivedLayerType, "DerivedLayer"},
        {oacPurposeType, "Purpose"}, {oacConstraintGroupType, "ConstraintGroup"},
        {oacLayerConstraintType, "LayerConstraint"}, {oacIntValueType, "IntValue"},
        {oacStdViaDefType, "StdViaDef"}, {oacCustomViaDefType, "CustomViaDef"}, {oacLibDefType, "LibDef"},
        {oacLibDefListRefType, "LibDefListRef"}, {oacLibDefListType, "LibDefList"},
    };
    for (const Entry &e : kNames)
        if (e.type == v)
            return oaString(e.name);
    return oaString("Invalid");
}

namespace oakit {

namespace {

// One process-wide record of how many kit calls were made and of at most one armed fault.
struct FaultState
{
    // Incremented by every countCall, whether or not a fault fires.
    long calls = 0;
    long countdown = 0; // 0: nothing armed
    // The text of the exception the armed fault throws.
    QString message;
    // 1 makes the fault throw oaLangException; any other value makes it throw oaException.
    int kind = 0;
};

// A function-local static is built on first use, so the state exists whenever the first kit call
// runs.
FaultState &faults()
{
    static FaultState state;
    return state;
}

} // namespace

// Each call is counted first, then an armed countdown is decremented; the call that takes it to 0
// throws. Because countdown is then 0, the fault fires once only. Example: arming with nth 3 lets
// two calls pass and makes the third throw.
void countCall()
{
    FaultState &f = faults();
    ++f.calls;
    if (f.countdown > 0 && --f.countdown == 0) {
        // failLang throws, so fail below is reached only for the other kinds.
        if (f.kind == 1)
            failLang(f.message);
        fail(f.message);
    }
}

// Every kit entry point is counted, and an armed fault can fire before the set-up check.
void kitCall()
{
    countCall();
    if (!kit().initialised)
        fail(QStringLiteral("the kit is not set up: oaDesignInit has not been called"));
}

// Both failure helpers always throw and never return.
void fail(const QString &message) { throw oaException(toKitString(message)); }

void failLang(const QString &message) { throw oaLangException(toKitString(message)); }

// Kit strings hold the text as UTF-8 bytes.
oaString toKitString(const QString &text) { return oaString(text.toUtf8()); }

// An empty path stays empty instead of resolving to the current directory. Otherwise backslashes
// become slashes, the path is made absolute against the current directory and cleaned of "." and
// "..": "a\\b\\..\\c" in /w gives "/w/a/c".
QString kitPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
}

QString kitPath(const oaString &path)
{
    // Not text(): its Latin-1 fall-back would read the bytes of one directory as the name of another.
    const QString decoded = QFile::decodeName(path.bytes());
    // If re-encoding the decoded name does not reproduce the bytes, those bytes cannot be reached
    // through the decoded name, so the call fails instead of going on with a different path.
    if (QFile::encodeName(decoded) != path.bytes())
        fail(QStringLiteral("the path \"%1\" is not in the file system's encoding").arg(decoded));
    return kitPath(decoded);
}

// The inverse of kitPath's decoding: the path's bytes in the file system's encoding.
oaString toKitPath(const QString &path) { return oaString(QFile::encodeName(path)); }

// OaLibFs::isSafeName decides; a refused name throws, naming what kind of name it was.
void requireDirectoryName(const QString &what, const QString &name)
{
    if (!OaLibFs::isSafeName(name))
        fail(QStringLiteral("invalid %1 name \"%2\": it cannot name a directory of a library").arg(what, name));
}

// The single process-wide kit state, built on first use.
Kit &kit()
{
    static Kit state;
    return state;
}

// Null when no library of that name is open.
oaLib *openLibNamed(const QString &name) { return kit().openLibs.value(name, nullptr); }

// Like openLibNamed, but a library that is not open throws instead of giving null.
oaLib *requireLib(const oaScalarName &name)
{
    oaLib *lib = openLibNamed(name.kitText());
    if (!lib)
        fail(QStringLiteral("library \"%1\" is not open").arg(name.kitText()));
    return lib;
}

} // namespace oakit

// The build number argument is ignored; only the installed release's exact major and minor
// interface revision is accepted. A mismatch throws before anything is set, so the kit stays
// uninitialised. countCall rather than kitCall is used, because kitCall would refuse a kit that is
// not set up yet.
void oaDesignInit(oaUInt4 major, oaUInt4 minor, oaUInt4)
{
    oakit::countCall();
    const oakit::KitRelease &r = oakit::installedRelease();
    if (major != r.apiMajor || minor != r.apiMinor)
        oakit::fail(QStringLiteral("interface revision %1.%2 is not offered by this kit (OpenAccess %3 offers %4.%5)")
                        .arg(major)
                        .arg(minor)
                        .arg(QLatin1String(r.name))
                        .arg(r.apiMajor)
                        .arg(r.apiMinor));
    // Reached only after the check passes; a repeated call with matching numbers just stores them
    // again.
    oakit::Kit &k = oakit::kit();
    k.initialised = true;
    k.initMajor = major;
    k.initMinor = minor;
}

// The package list is built on the first call only and never changed afterwards, so the pointers
// handed out stay valid for the life of the process. Any previous contents of out are dropped.
void oaBuildInfo::getPackages(std::vector<const oaBuildInfo *> &out)
{
    oakit::kitCall();
    static const char *const kPackages[] = {"oaBase", "oaDM", "oaDesign", "oaTech", "oaCommon", "oaTcl"};
    static std::vector<oaBuildInfo> infos;
    if (infos.empty()) {
        const oakit::KitRelease &r = oakit::installedRelease();
        // Static, so the bytes that each info's buildName points at outlive every call.
        static const QByteArray buildName = QByteArray("oakit-") + r.name + " (stand-in kit)";
        for (const char *p : kPackages) {
            oaBuildInfo info;
            info.packageName = p;
            info.major = r.kitMajor;
            info.minor = r.kitMinor;
            info.build = r.build;
            info.buildName = buildName.constData();
            info.buildTime = "stand-in build";
            infos.push_back(info);
        }
    }
    out.clear();
    for (const oaBuildInfo &i : infos)
        out.push_back(&i);
}

namespace {

// The directory of the binary the kit is linked into.
const QByteArray &moduleDirectory()
{
    // Worked out once: dladdr names the file that holds this very function, and its directory is
    // kept; if dladdr fails or gives no file name, the result is empty.
    static const QByteArray dir = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void *>(&moduleDirectory), &info) && info.dli_fname)
            return QFile::encodeName(QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath());
        return QByteArray();
    }();
    return dir;
}

} // namespace

// Null when the directory could not be found.
const oaChar *InstallDir::getInstallDir()
{
    oakit::kitCall();
    return moduleDirectory().isEmpty() ? nullptr : moduleDirectory().constData();
}

// The stand-in is installed as part of the plug-in file it is linked into: that file's directory
// holds its library, its data (it has no files of its own besides) and the plug-ins it serves. It
// has no programs.
const oaChar *InstallDir::getBinDir()
{
    // Counted and set-up checked like every kit call, but always null.
    oakit::kitCall();
    return nullptr;
}

// The same directory as the install directory, by way of getInstallDir's checks.
const oaChar *InstallDir::getLibDir() { return getInstallDir(); }

const oaChar *InstallDir::getDataDir() { return getInstallDir(); }

// One manager for the whole process; the returned pointer stays valid once made.
oaPlugInMgr *oaPlugInMgr::getPlugInMgr()
{
    oakit::kitCall();
    static oaPlugInMgr manager;
    return &manager;
}

const oaChar *oaPlugInMgr::getPlugInDir() { return InstallDir::getInstallDir(); }

} // namespace OpenAccess_4

using namespace OpenAccess_4;

extern "C" {

// Replaces any fault armed before; nth of 0 or less disarms. The call count is not reset, and a
// null message gives empty text.
void oaKitArmFault(long nth, const char *message, int kind)
{
    oakit::FaultState &f = oakit::faults();
    f.countdown = nth > 0 ? nth : 0;
    f.message = QString::fromUtf8(message ? message : "");
    f.kind = kind;
}

// The number of counted calls since start; nothing here resets it.
long oaKitCallCount() { return oakit::faults().calls; }

// 1 while an armed fault has not fired yet.
int oaKitFaultPending() { return oakit::faults().countdown > 0 ? 1 : 0; }
}
