// Precompiled header of the plug-in: the binding library and the Qt types every binding source uses.
#pragma once

#include <pybind11/embed.h>
#include <pybind11/pybind11.h>

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
