// A set-up kit, a temporary home and working directory, and helpers to make libraries in them.
#pragma once

#include <oakit/oaKit.h>
#include <oakit/oaKitTesting.h>

#include "TestFiles.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable failures of text comparisons.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace kittest {

using namespace OpenAccess_4;

inline const oaNativeNS ns;

inline oaScalarName name(const char *text) { return oaScalarName(ns, text); }
inline oaString str(const QString &text) { return oaString(text.toUtf8()); }
inline QString text(const oaString &s) { return s.text(); }

using testfiles::readFile;
using testfiles::samplesDir;
using testfiles::testdataDir;
using testfiles::writeFile;
// The bundled sample library.
QString sampleLibraryDir();

// The message of the kit exception body throws, or "" when it throws none.
template <class Body>
QString kitFailure(Body &&body)
{
    try {
        body();
    } catch (const oaException &e) {
        return e.getMsg().text();
    }
    return QString();
}

class KitTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    // A library directory with ".oalib" (made by the kit's own create when name is given).
    QString makeLibraryDir(const QString &relative);
    // A copy of the bundled sample library, opened under name.
    oaLib *openSampleCopy(const char *libName);
    // A unique library name for this test (libraries stay open in the kit between tests).
    QByteArray uniqueName(const char *base) const;

    QTemporaryDir dir;

private:
    QByteArray savedHome;
    QString savedCwd;
};

} // namespace kittest
