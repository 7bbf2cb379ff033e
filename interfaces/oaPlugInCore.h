// The OpenAccess plug-in interface the host is compiled against: 78 virtual slots in fixed order.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtPlugin>
#include <QtGui/QPolygon>

// A forward declaration is enough because every Tcl operation below takes the interpreter only by
// pointer, so this header never needs the Tcl headers and the caller keeps ownership of the
// interpreter.
struct Tcl_Interp;

// The trailing version is part of the identifier string that Q_DECLARE_INTERFACE binds below. A
// plug-in built against a different string fails the interface cast and is not accepted as this
// interface, so the string changes only together with the slot layout.
#define OA_PLUGIN_CORE_IID "com.quillory.Plandrel.oaPlugInCore/1.8"

// The trailing numbers give each operation's position in the fixed slot order. Inserting,
// removing, reordering or retyping a declaration moves every later slot, so plug-ins built against
// the old layout would call the wrong function. A change here has to be mirrored in
// OA_PLUGIN_CORE_OVERRIDES and the identifier's version.
class oaPlugInCore
{
public:
    // The destructor is virtual, so deleting a plug-in through an oaPlugInCore pointer also runs
    // the implementing class's destructor.
    virtual ~oaPlugInCore() = default;                                                   // 0
    virtual void init(bool verbose) = 0;                                                  // 1
    virtual QString getInfo() = 0;                                                        // 2
    virtual QString getLibDefsFile() = 0;                                                 // 3
    virtual QStringList getLibraries() = 0;                                               // 4
    virtual QStringList getCells(QString lib) = 0;                                        // 5
    virtual QStringList getViews(QString lib, QString cell) = 0;                          // 6
    virtual QStringList getComponents(QString lib, QString libPath) = 0;                  // 7
    virtual QString getViewType(QString lib, QString cell, QString view) = 0;             // 8
    virtual QString getLibraryPath(QString lib) = 0;                                      // 9
    virtual QString dumpView(QString lib, QString cell, QString view) = 0;                // 10
    // The three lists carry the results back by non-const reference, so the caller constructs them
    // before the call. Only their contents, not a return value, tell the caller what was found.
    virtual void getPcellParameters(QString lib, QString cell, QString view, QStringList &names,
                                    QStringList &types, QStringList &defaults) = 0;       // 11
    virtual bool isLibrary(QString path) = 0;                                             // 12
    virtual void removeView(QString lib, QString cell, QString view) = 0;                 // 13
    virtual void removeCell(QString lib, QString cell) = 0;                               // 14
    virtual void removeLayoutData(QString lib, QString cell) = 0;                         // 15
    virtual void writeLayoutData(QString lib, QString cell, QString data) = 0;            // 16
    virtual void writeCdfData(QString lib, QString cell, QString data) = 0;               // 17
    // The bool result carries the answer, and the two QString pointers are output parameters for
    // the library name and path. The caller provides their storage.
    virtual bool findLibraryOfPath(QString path, QString *libName, QString *libPath) = 0; // 18
    virtual bool existComponent(QString component, QString lib) = 0;                      // 19
    virtual QString registerLibrary(QString path) = 0;                                    // 20
    virtual bool addLibrary(QString name, QString path, bool create) = 0;                 // 21
    virtual QString openTechnology(QString lib, int layerCount, bool mapOnly) = 0;        // 22
    // Parameter names and values travel as two separate QStringList arguments, not as pairs, so
    // the caller has to pass them side by side in the same call.
    virtual QString loadCell(QString lib, QString cell, QString view, QString libPath,
                             QStringList paramNames, QStringList paramValues) = 0;        // 23
    virtual void openLayout(QString lib, QString cell, QString view, QString libPath) = 0; // 24
    // This operation and the two evaluation operations after it receive the interpreter from the
    // caller on every call. Nothing in this interface stores one, so the caller must keep it alive
    // across them.
    virtual void initTcl(Tcl_Interp *interp) = 0;                                         // 25
    // The int result is the only way this interface reports how evaluating the file went, and the
    // same holds for evalTcl below.
    virtual int evalTclFile(Tcl_Interp *interp, QString file) = 0;                        // 26
    virtual int evalTcl(Tcl_Interp *interp, QString script) = 0;                          // 27
    // The result is an untyped pointer. A caller can do nothing with it through this interface
    // alone and must know the implementation's own type to use it.
    virtual void *findInstance(QString lib, QString cell, QString view, QString inst) = 0; // 28
    virtual void setTechnologyWarnings(bool on) = 0;                                      // 29
    virtual void setLayerLimits(int layerCount, int datatypeCount) = 0;                   // 30
    virtual void setGlobalNetPattern(QString regexp) = 0;                                 // 31
    virtual void setCellExists(bool exists) = 0;                                          // 32
    // The net and terminal names are passed as whole QStringLists. QStringList and QString are
    // implicitly shared Qt types, so passing them by value, as throughout this interface, copies
    // only a reference until one side modifies its copy.
    virtual void saveLayout(QString lib, QString cell, QString view, bool withNets, QStringList nets,
                            QStringList terminals) = 0;                                   // 33
    virtual void saveSchematic(QString lib, QString cell, QString view) = 0;              // 34
    virtual void saveSymbol(QString lib, QString cell, QString view) = 0;                 // 35
    // When an implementation turns box into corner coordinates, note that QRect's right() and
    // bottom() are one less than left() + width() and top() + height(). Computing a corner from
    // right() versus from width() gives results that differ by one unit.
    virtual void saveBox(QRect box, int layer, int datatype, QString pin) = 0;            // 36
    // QPolygon is an implicitly shared vector of QPoint, so the by-value polygon arguments here
    // and in the other save operations copy cheaply unless modified.
    virtual void saveColorPolygon(QPolygon points, QString color) = 0;                    // 37
    virtual void savePolygon(int layer, int datatype, QPolygon points, QString pin) = 0;  // 38
    virtual void savePath(QPolygon points, int width, int layer, int datatype, int pathType,
                          QString pin) = 0;                                               // 39
    virtual void saveColorText(QString text, QPoint pos, QString color, int rotation, int height) = 0; // 40
    // Alignment is an int and the transformation is a QString here. The same QString form of trans
    // recurs in saveVia, saveCellrefArray, saveCellrefMultiplier, saveInstance and
    // saveVectorInstance, so all of them must agree on how that text is read.
    virtual void saveText(int layer, int datatype, QString text, QPoint pos, int alignment, QString trans,
                          int height) = 0;                                                // 41
    // The last four lists sit in fixed positions. A call that swaps two adjacent QStringList
    // arguments still compiles because they share one type, so argument order has to be checked by
    // hand here, in saveCellrefMultiplier and in loadCell.
    virtual void saveVia(QString lib, QString cell, QString view, QPoint pos, QString trans,
                         QString devicename, QStringList paramNames, QStringList paramValues,
                         QStringList ports, QStringList nets) = 0;                        // 42
    // The four trailing ints share one type, so swapping sx, sy, nx or ny in a call compiles
    // silently and changes the saved result.
    virtual void saveCellrefArray(QString lib, QString cell, QString view, QPoint pos, QString trans,
                                  QString name, QStringList paramNames, QStringList paramValues, int sx,
                                  int sy, int nx, int ny) = 0;                            // 43
    virtual void saveCellrefMultiplier(QString lib, QString cell, QString view, QPoint pos, QString trans,
                                       QString devicename, QStringList paramNames,
                                       QStringList paramValues, QStringList ports,
                                       QStringList nets) = 0;                             // 44
    // This operation takes no arguments, so whatever it acts on has to be state the implementation
    // kept from earlier calls.
    virtual void saveClose() = 0;                                                         // 45
    virtual void savePrBoundary(QPolygon boundary) = 0;                                   // 46
    virtual void loadNetlist(QString lib, QString cell, QString view) = 0;                // 47
    virtual void loadComponent(QString component, QString lib) = 0;                       // 48
    virtual void openSchematic(QString lib, QString cell, QString view, QString libPath) = 0; // 49
    virtual void saveNet(int id, QString name, int kind) = 0;                             // 50
    virtual void saveWire(QPolygon points, int net) = 0;                                  // 51
    virtual void saveBus(QPolygon points, QString netName) = 0;                           // 52
    virtual void saveWireDot(QPoint pos, int net) = 0;                                    // 53
    virtual void saveWireLabel(QString name, QPoint pos, QPoint offset, int net, int height) = 0; // 54
    // Corners come as four separate ints rather than a QRect, so the QRect edge rule noted at
    // saveBox does not apply here or in saveColorEllipse and saveTermRectLabel.
    virtual void saveColorRect(int x1, int y1, int x2, int y2, QString color) = 0;        // 55
    virtual void saveColorEllipse(int x1, int y1, int x2, int y2, QString color) = 0;     // 56
    virtual void saveColorLine(QPolygon points, QString color) = 0;                       // 57
    virtual void saveEvalText(QString text, QPoint pos, QStringList parameters) = 0;      // 58
    // The macro declares this override with other parameter names. For an override only the
    // parameter types and their order must match the declaration here, and the names carry no
    // weight.
    virtual void savePinInstance(int net, QPoint pos, bool onNet, QString name, QString type) = 0; // 59
    virtual void saveTermText(QString text, QPoint pos, QString type) = 0;                // 60
    virtual void saveGlobalNet(QString name) = 0;                                         // 61
    virtual void saveTermPolygonLabel(QPolygon points, QString name, QString type) = 0;   // 62
    virtual void saveTermRectLabel(int x1, int y1, int x2, int y2, QString name, QString type) = 0; // 63
    virtual void busport(QString name, QPoint pos, bool flag, QString type, QString text) = 0; // 64
    virtual void saveNetDot(int net, QPoint pos) = 0;                                     // 65
    virtual void saveInstance(QString lib, QString cell, QString view, QString name, QPoint pos,
                              QString trans) = 0;                                         // 66
    // The start and stop ints follow the same arguments as saveInstance, which is otherwise
    // identical in signature.
    virtual void saveVectorInstance(QString lib, QString cell, QString view, QString name, QPoint pos,
                                    QString trans, int start, int stop) = 0;              // 67
    // The five typed property operations differ only in value type. Callers choose the overload by
    // name because each has its own slot, not by C++ overloading.
    virtual void saveStringProperty(QString name, QString value) = 0;                     // 68
    virtual void saveIntProperty(QString name, int value) = 0;                            // 69
    virtual void saveDoubleProperty(QString name, double value) = 0;                      // 70
    virtual void saveBoolProperty(QString name, bool value) = 0;                          // 71
    virtual void savePointProperty(QString name, QPoint value) = 0;                       // 72
    virtual void savePlacementConnection(int net, QString term) = 0;                      // 73
    virtual void saveVectorPlacementConnection(QString port, QString net) = 0;            // 74
    // Design-level properties have their own two slots for string and int values, separate from
    // the property operations above.
    virtual void saveDesignStringProperty(QString name, QString value) = 0;               // 75
    virtual void saveDesignIntProperty(QString name, int value) = 0;                      // 76
    // The mode is a plain int, so this interface's type alone does not limit which values a caller
    // may pass.
    virtual void setSaveMode(int mode) = 0;                                               // 77
};

// Q_DECLARE_INTERFACE must follow the class, outside any namespace, to bind the identifier to the
// type for qobject_cast. An implementing QObject also lists the interface in Q_INTERFACES. The
// override keywords in the macro below make the compiler reject any declaration there that stops
// matching a slot here.
Q_DECLARE_INTERFACE(oaPlugInCore, OA_PLUGIN_CORE_IID)

// The 78 operations as a class that implements oaPlugInCore declares them (slot order).
#define OA_PLUGIN_CORE_OVERRIDES \
    void init(bool verbose) override;                                                                                 \
    QString getInfo() override;                                                                                       \
    QString getLibDefsFile() override;                                                                                \
    QStringList getLibraries() override;                                                                              \
    QStringList getCells(QString lib) override;                                                                       \
    QStringList getViews(QString lib, QString cell) override;                                                         \
    QStringList getComponents(QString lib, QString libPath) override;                                                 \
    QString getViewType(QString lib, QString cell, QString view) override;                                            \
    QString getLibraryPath(QString lib) override;                                                                     \
    QString dumpView(QString lib, QString cell, QString view) override;                                               \
    void getPcellParameters(QString lib, QString cell, QString view, QStringList &names, QStringList &types,          \
                            QStringList &defaults) override;                                                          \
    bool isLibrary(QString path) override;                                                                            \
    void removeView(QString lib, QString cell, QString view) override;                                                \
    void removeCell(QString lib, QString cell) override;                                                              \
    void removeLayoutData(QString lib, QString cell) override;                                                        \
    void writeLayoutData(QString lib, QString cell, QString data) override;                                           \
    void writeCdfData(QString lib, QString cell, QString data) override;                                              \
    bool findLibraryOfPath(QString path, QString *libName, QString *libPath) override;                                \
    bool existComponent(QString component, QString lib) override;                                                     \
    QString registerLibrary(QString path) override;                                                                   \
    bool addLibrary(QString name, QString path, bool create) override;                                                \
    QString openTechnology(QString lib, int layerCount, bool mapOnly) override;                                       \
    QString loadCell(QString lib, QString cell, QString view, QString libPath, QStringList paramNames,                \
                     QStringList paramValues) override;                                                               \
    void openLayout(QString lib, QString cell, QString view, QString libPath) override;                               \
    void initTcl(Tcl_Interp *interp) override;                                                                        \
    int evalTclFile(Tcl_Interp *interp, QString file) override;                                                       \
    int evalTcl(Tcl_Interp *interp, QString script) override;                                                         \
    void *findInstance(QString lib, QString cell, QString view, QString inst) override;                               \
    void setTechnologyWarnings(bool on) override;                                                                     \
    void setLayerLimits(int layerCount, int datatypeCount) override;                                                  \
    void setGlobalNetPattern(QString regexp) override;                                                                \
    void setCellExists(bool exists) override;                                                                         \
    void saveLayout(QString lib, QString cell, QString view, bool withConnectivity, QStringList netNames,             \
                    QStringList pinNames) override;                                                                   \
    void saveSchematic(QString lib, QString cell, QString view) override;                                             \
    void saveSymbol(QString lib, QString cell, QString view) override;                                                \
    void saveBox(QRect box, int layer, int datatype, QString pin) override;                                           \
    void saveColorPolygon(QPolygon points, QString color) override;                                                   \
    void savePolygon(int layer, int datatype, QPolygon points, QString pin) override;                                 \
    void savePath(QPolygon points, int width, int layer, int datatype, int pathType, QString pin) override;           \
    void saveColorText(QString text, QPoint pos, QString color, int rotation, int height) override;                   \
    void saveText(int layer, int datatype, QString text, QPoint pos, int alignment, QString trans,                    \
                  int height) override;                                                                               \
    void saveVia(QString lib, QString cell, QString view, QPoint pos, QString trans, QString name,                    \
                 QStringList paramNames, QStringList paramValues, QStringList ports, QStringList nets) override;      \
    void saveCellrefArray(QString lib, QString cell, QString view, QPoint pos, QString trans, QString name,           \
                          QStringList paramNames, QStringList paramValues, int sx, int sy, int nx, int ny) override;  \
    void saveCellrefMultiplier(QString lib, QString cell, QString view, QPoint pos, QString trans,                    \
                               QString devicename, QStringList paramNames, QStringList paramValues,                   \
                               QStringList ports, QStringList nets) override;                                         \
    void saveClose() override;                                                                                        \
    void savePrBoundary(QPolygon boundary) override;                                                                  \
    void loadNetlist(QString lib, QString cell, QString view) override;                                               \
    void loadComponent(QString component, QString lib) override;                                                      \
    void openSchematic(QString lib, QString cell, QString view, QString libPath) override;                            \
    void saveNet(int id, QString name, int kind) override;                                                            \
    void saveWire(QPolygon points, int netId) override;                                                               \
    void saveBus(QPolygon points, QString name) override;                                                             \
    void saveWireDot(QPoint pos, int netId) override;                                                                 \
    void saveWireLabel(QString name, QPoint pos, QPoint offset, int netId, int height) override;                      \
    void saveColorRect(int x1, int y1, int x2, int y2, QString color) override;                                       \
    void saveColorEllipse(int x1, int y1, int x2, int y2, QString color) override;                                    \
    void saveColorLine(QPolygon points, QString color) override;                                                      \
    void saveEvalText(QString text, QPoint pos, QStringList paramNames) override;                                     \
    void savePinInstance(int netId, QPoint pos, bool isGlobal, QString type, QString symbolName) override;            \
    void saveTermText(QString name, QPoint pos, QString type) override;                                               \
    void saveGlobalNet(QString name) override;                                                                        \
    void saveTermPolygonLabel(QPolygon points, QString name, QString type) override;                                  \
    void saveTermRectLabel(int x1, int y1, int x2, int y2, QString name, QString type) override;                      \
    void busport(QString name, QPoint pos, bool isGlobal, QString type, QString symbolName) override;                 \
    void saveNetDot(int netId, QPoint pos) override;                                                                  \
    void saveInstance(QString lib, QString cell, QString view, QString name, QPoint pos, QString trans) override;     \
    void saveVectorInstance(QString lib, QString cell, QString view, QString name, QPoint pos, QString trans,         \
                            int start, int stop) override;                                                            \
    void saveStringProperty(QString name, QString value) override;                                                    \
    void saveIntProperty(QString name, int value) override;                                                           \
    void saveDoubleProperty(QString name, double value) override;                                                     \
    void saveBoolProperty(QString name, bool value) override;                                                         \
    void savePointProperty(QString name, QPoint value) override;                                                      \
    void savePlacementConnection(int netId, QString term) override;                                                   \
    void saveVectorPlacementConnection(QString port, QString net) override;                                           \
    void saveDesignStringProperty(QString name, QString value) override;                                              \
    void saveDesignIntProperty(QString name, int value) override;                                                     \
    void setSaveMode(int mode) override;
