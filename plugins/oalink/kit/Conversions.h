// Conversions between the host's values and the kit's: names, strings, paths, points, vectors, text
// alignments and orientations. Host text goes to the kit as Latin-1, names (of Latin-1 characters
// only) as UTF-8, the form the kit gives them back in; kit text comes back read as UTF-8. Paths go
// both ways in the file system's encoding. Names live in the one native name space.
#pragma once

#include <oakit/oaKit.h>

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QPolygon>

// The plug-in object's conversion base: no data, no virtual operations.
class oaConvert
{
};

namespace oalink {

// The process-wide trace switch (set by init) and the native name space every name goes through.
bool verbose();
void setVerbose(bool on);
const OpenAccess_4::oaNativeNS &nativeNS();
// Prints a trace line (printf form) when tracing is on; failure lines use printLine.
void trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
void printLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A text for printing: Latin-1 bytes, as the plug-in's lines are written.
QByteArray printable(const QString &text);
// Character classes of the component reading's text-width estimate: narrow and wide characters.
extern const QString narrowTextChars;
extern const QString wideTextChars;

} // namespace oalink

OpenAccess_4::oaString toOaString(const QString &text);
// A value the kit keeps (a text, a property, a parameter, side-file data) as Latin-1; throws a text
// naming the value (the plug-in's stop form) when it has characters outside Latin-1.
OpenAccess_4::oaString toOaValue(const QString &text);
// A path as the kit takes it: "/" as a backslash, in the bytes the file system names the file by
// (QFile::encodeName), so every directory the host can name reaches the kit as that directory.
OpenAccess_4::oaString toOaPath(const QString &path);
// A path the kit gives back (a library's or a definition list's), read as the file system names it.
QString oaPathText(const OpenAccess_4::oaString &path);
// Throws a text (the plug-in's stop form) for a name with characters outside Latin-1; the name goes
// to the kit as UTF-8.
OpenAccess_4::oaScalarName toOaScalarName(const QString &text);
OpenAccess_4::oaName toOaName(const QString &text);
QString oaStringText(const OpenAccess_4::oaString &text);
QString scalarNameText(const OpenAccess_4::oaScalarName &name);
QString oaNameText(const OpenAccess_4::oaName &name);
OpenAccess_4::oaPoint toOaPoint(const QPoint &point);
QPoint toQPoint(const OpenAccess_4::oaPoint &point);
OpenAccess_4::oaPointArray toOaPointArray(const QPolygon &points);
QPolygon toQPolygon(const OpenAccess_4::oaPointArray &points);

QString vectorToSlashText(int x, int y);
QString vectorToSpacedText(int x, int y);
// The integers before and after the first "/"; a part that is not a number counts 0; no "/" gives (0, 0).
QPoint parseVectorText(const QString &text);

// Kit text alignments 0..8 (upper-left, center-left, lower-left, upper-center, ...).
QString alignmentName(int kitAlign);
// The host's code (column + 4 x row); -1 for a code outside the table.
int oaAlignToHost(int kitAlign);
// The kit's code of a host code; 0 (upper-left) for a code outside the table.
int hostAlignToOa(int hostAlign);

// Kit orientations 0..7 as the host's transformation texts ("", "R270", "R180", "R90", "R180M",
// "R270M", "M", "R90M"); another code gives "".
QString orientationText(int kitOrient);
// A host transformation text as a kit orientation. orthogonal, when given, is false for an angle
// that is not a quarter turn (the result is then R0).
int parseOrientation(const QString &text, bool *orthogonal = nullptr);
// An integer angle in degrees (the kit's sense) as a rotation: R0, R90, R180 or R270.
int hostAngleToOrient(int degrees);
