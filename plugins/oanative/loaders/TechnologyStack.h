// The technology's layers and routing stack as the host takes them.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

class LoaderOwner;

struct TechLayerName
{
    int number = 0;
    QString name;
};

struct TechLayerDetail
{
    int number = 0;
    QString name;
    int mask = -1;          // negative: no mask
    quint8 material = 0;
    quint8 direction = 0;
    int minWidth = 0;       // below 1: absent
    int minSpacing = 0;
};

QString materialName(quint8 code);
QString routingDirectionName(quint8 code);

// Emits the layer set-up, the layer map and the conductor/via stack in mask order.
void emitTechnology(LoaderOwner *owner, const QList<TechLayerName> &names,
                    const QList<TechLayerDetail> &details, int layerCount, bool mapOnly, bool verbose);
