// The host cell names a layout loader hands out: one cell view per name for the plug-in's life.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

// A cell view as an operation names it: library, cell and view.
struct CellViewName {
    QString lib;
    QString cell;
    QString view;
};

// The host keeps every loaded cell under one name and answers existCell by name, so two cell views
// under one name would show one's geometry for the other's placements.
class HostCellNames
{
public:
    // What a cell view stands for: its library, cell and view (and a parameterised variant's digest).
    static QString identity(const QString &lib, const QString &cell, const QString &view,
                            const QString &variant = QString());

    // The preferred name when no other cell view holds it; else the preferred name with "#2",
    // "#3", ... appended, the first that is free or already this cell view's. Once claimed, a name
    // keeps standing for its cell view.
    QString claim(const QString &preferred, const QString &identity);
    // The identity a claimed name stands for; empty for a name never handed out.
    QString owner(const QString &name) const { return owners.value(name); }
    // The library, cell, view and variant of an identity (four texts, empty ones for an empty identity).
    static QStringList identityParts(const QString &identity);

    // The cell view a save, a placement or a side-file operation means by the host's (lib, cell,
    // view). A cell name handed out here ("pc_lay2" for cell pc's view lay2, "inv#2", "INV~stdlib")
    // stands for the cell view it was given to: its library and cell, and its view where the host
    // names no other than "layout" (the view a host cell name leaves unsaid); a name given to a
    // layout view ("inv#2") names that cell also with another view, one composed with another view
    // ("pc_lay2") only with its own. It does so where the host names that library, no library, or
    // the name itself carries the library ("~lib"). A name never handed out, or given to a
    // parameterised variant or a generated via cell (no cell view of its own to write), means the
    // cell of that name, as given.
    CellViewName resolve(const QString &lib, const QString &cell, const QString &view) const;

private:
    QHash<QString, QString> owners;  // name -> identity
};
