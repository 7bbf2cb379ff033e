// What the schematic and symbol saves compute before they call the kit: bundle names from the
// host's bus texts, pin types, label alignments, the pins of save mode 1 and evaluated-text lines.
#pragma once

#include "oaSchematicVocabulary.h"

#include <oakit/oaKit.h>

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace oalink {

// Fixed layers and purposes of the schematic saves.
using oaSchematic::kDrawingLayer;
using oaSchematic::kEvalTextLayer;
using oaSchematic::kInstanceLayer;
using oaSchematic::kTermLabelLayer;
constexpr int kDrawingPurpose = -1;
constexpr int kPlainPurpose = -6;
constexpr int kLabelPurpose = 237;
constexpr int kTermLabelPurpose = 248;

// A kit bundle name from the host's bus text: members split at ",", each with an optional "n*"
// repeat, "base<start:stop[:step]>suffix" as a vector, "base<bit>" as one bit, else a scalar.
// Member names are taken as UTF-8. An empty result has no members.
OpenAccess_4::oaBundleName parseBundleName(const QString &text);

// The host's pin type as the net's signal type and the terminal's type; another text gives
// signal 0 and input-output.
struct PinTypes
{
    int sigType = 0;
    int termType = 2;
};
PinTypes pinTypesOf(const QString &type);

// "D<3>" (or "D<3>x") as a bus bit: base "D" ("Dx") and bit 3; false for any other name.
bool busBitOf(const QString &name, QString *base, int *bit);

// The kit alignment of a wire label of save mode 1: chosen from where the offset puts the label
// against its estimated width (characters x 0.7 x height).
int wireLabelAlignment(const QString &label, QPoint offset, int height);

// The pin cell of library "basic" that stands for a pin in save mode 1 and its orientation text.
struct BasicPin
{
    QString cell;
    QString orientation;
};
BasicPin basicPinFor(const QString &type, const QString &symbolName);
// The kit alignment of a terminal's name label of save mode 1, from the pin symbol's side.
int pinLabelAlignment(const QString &symbolName);

// The text a terminal figure is labelled with in save mode 1: cdsTerm("name").
QString termLabelText(const QString &name);

// One line of an evaluated text: a directive "@(x;y;h;orient;align[;colour])label" or a plain line.
struct EvalTextLine
{
    bool directive = false;
    QString text;         // the label (directive) or the line with its names rewritten (plain)
    QPoint pos;
    int height = 12;
    int orient = 0;       // kit orientation
    int hostAlign = 0;
    bool hasColour = false;
    QString colour;
    int layer = kEvalTextLayer; // of save mode 1
    int purpose = kDrawingPurpose;
};
// The line trimmed and read; cellName is the saved cell's name, paramNames the host's parameter
// names (a label name=$name of a listed parameter becomes cdsParam(k) in save mode 1).
EvalTextLine readEvalTextLine(const QString &line, const QString &cellName, const QStringList &paramNames,
                              int saveMode);

} // namespace oalink
