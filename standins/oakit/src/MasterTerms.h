// The terminals of placed masters by position. An instance terminal names its master's terminal by
// the terminal's position in the master's design file; a design keeps the masters' names beside
// its instances only when its writer wrote them, so the master's own file is the other authority.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace OpenAccess_4 {
class oaInst;
class oaName;
} // namespace OpenAccess_4

namespace OpenAccess_4::oakit {

// The masters of one save or load, each file read once.
class MasterTermIndex
{
public:
    // The master's terminal names in file order (a removed row's name empty); empty when its
    // library is not open or the view has no readable design file.
    const QStringList &names(const oaInst *inst);
    // The position of the master's terminal of that name, -1 when it has none.
    qint32 position(const oaInst *inst, const oaName &termName);

private:
    QHash<QString, QStringList> cache;
};

} // namespace OpenAccess_4::oakit
