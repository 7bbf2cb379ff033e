// Host interface of the C-library binding plug-ins: the header names a plug-in answers and the
// registration of its macros, classes and functions with the host's macro registry.
#pragma once

#include <QStringList>
#include <QtPlugin>

class MacroRegistry;

class MacroBindingPlugin
{
public:
    virtual ~MacroBindingPlugin() = default;

    // The header names the plug-in answers, in a fixed order.
    virtual QStringList headerNames() = 0;
    // No plug-in fills it.
    virtual QStringList optionalList() { return {}; }
    // Makes every registration of the plug-in with registry. Keeps nothing: a second call registers
    // everything again, with new records.
    virtual void registerBindings(MacroRegistry *registry) = 0;
};

#define MacroBindingPlugin_iid "com.quillory.Plandrel.macroBinding/1.0"
Q_DECLARE_INTERFACE(MacroBindingPlugin, MacroBindingPlugin_iid)
