// One item handed over by the host during a save, kept until the saver writes the view.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

struct CollectedItem
{
    QString kind;       // the collecting operation, e.g. "saveBox"
    QVariantList args;  // its arguments, in the operation's order
};
