// Member rows of project, the entry class: static members reaching the whole application.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// Every row is static, so these are called on the class itself to create, find and close layouts,
// schematics, 3D windows and text editors.
template <> struct ClassMembers<kind::project> : EngineClass
{
    using Layout = Obj<kind::layout>;
    using Schematic = Obj<kind::schematic>;
    using TextEdit = Obj<kind::textEdit>;
    using Layout3d = Obj<kind::layout3d>;
    // getSchematic and getLayout convert in opposite directions between a layout and its
    // schematic. getLayout3d and closeLayout3d handle the 3D window, and getOpenTextEditor
    // defaults centralFirst to false.
    static constexpr auto rows = sb::rows(
        staticMethod<Layout()>("newLayout", 1135),
        staticMethod<Schematic()>("newSchematic", 1136),
        staticMethod<void(Layout)>("closeLayout", 1137),
        staticMethod<void(Schematic)>("closeSchematic", 1138),
        staticMethod<Schematic(Layout)>("getSchematic", 1139),
        staticMethod<Layout(Schematic)>("getLayout", 1140),
        staticMethod<bool(Layout)>("hasSchematic", 1141),
        staticMethod<TextEdit()>("getCentralTextEditor", 1142),
        staticMethod<TextEdit(bool)>("getOpenTextEditor", 1143, a("centralFirst", false)),
        staticMethod<int()>("lastReportRang", 1144),
        staticMethod<QString()>("lastReportText", 1145),
        staticMethod<void()>("updateMacros", 1146),
        staticMethod<Layout3d(Layout)>("getLayout3d", 1147),
        staticMethod<void(Layout3d)>("closeLayout3d", 1148),
        staticProperty<bool>("defaultGui", 1149),
        staticMethod<Layout()>("currentLayout", HostApiSlot::CurrentLayout).atFixedSlot(),
        staticMethod<Schematic()>("currentSchematic", HostApiSlot::CurrentSchematic).atFixedSlot(),
        staticMethod<TextEdit()>("currentTextEditor", HostApiSlot::CurrentTextEditor).atFixedSlot());
    // The three current rows use named HostApiSlot values with atFixedSlot in place of a number.
    // defaultGui, numbered 1149, is the only property.
    static constexpr bool complete = true;
};

} // namespace sb
