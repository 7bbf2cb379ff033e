// Terminal names of placed masters, read from the masters' design files.
#include "MasterTerms.h"

#include "DesignState.h"

#include <oaLibraries/LibraryDirs.h>

#include <QtCore/QFileInfo>

namespace OpenAccess_4::oakit {

const QStringList &MasterTermIndex::names(const oaInst *inst)
{
    const QString lib = inst->libName.kitText(), cell = inst->cellName.kitText(), view = inst->viewName.kitText();
    const QString key = lib + QLatin1Char('\n') + cell + QLatin1Char('\n') + view;
    auto found = cache.find(key);
    if (found != cache.end())
        return found.value();
    QStringList list;
    const oaLib *l = kit().openLibs.value(lib, nullptr);
    const QString file = l && OaLibFs::isSafeName(cell) && OaLibFs::isSafeName(view)
                             ? OaLibFs::findDesignFile(viewDirectory(l, cell, view))
                             : QString();
    oa::OaDbReader reader;
    // Positions count the master's live terminals, as every reader of a design without a kept list does.
    if (!file.isEmpty() && QFileInfo(file).isFile() && reader.open(file))
        list = oa::placedTermNames(reader.terms());
    return cache.insert(key, list).value();
}

qint32 MasterTermIndex::position(const oaInst *inst, const oaName &termName)
{
    const QByteArray wanted = nameKey(termName);
    const QStringList &list = names(inst);
    for (qsizetype i = 0; i < list.size(); ++i)
        if (!list[i].isEmpty() && nameKey(oaName(oaNativeNS(), list[i].toUtf8().constData())) == wanted)
            return qint32(i);
    return -1;
}

} // namespace OpenAccess_4::oakit
