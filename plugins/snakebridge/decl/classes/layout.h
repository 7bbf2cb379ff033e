// Member rows of layout, a layout window.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// The rows mix window actions, input dialogs, macro hooks, snap switches and seven tool
// properties. All of them are numbered instance members except three: debug, which is static, and
// the two rows placed at fixed slots.
template <> struct ClassMembers<kind::layout> : EngineClass
{
    using S = QString;
    // The dialog rows name their parameters with a(), and only the trailing ones carry defaults.
    // getText with just a caption and a label passes an empty value. getInteger defaults its value
    // to 0, but getSize defaults it to 1. getDouble defaults value to 0 and digits to 1.
    // getOpenFilename can be called with no arguments, since filter and path both default to an
    // empty string. setShortcut is overloaded, taking either a string or an integer as its first
    // argument. The tool properties are numbered two apart, from 965 to 977.
    static constexpr auto rows = sb::rows(
        method<void()>("closeDesign", 909),
        method<void()>("choose", 910),
        method<void()>("chooseImport", 911),
        method<int(S, S)>("getBool", 912),
        method<S(S, S, S)>("getText", 913, a("caption"), a("lable"), a("value", "")),
        method<S(S, S, QStringList)>("getItem", 914),
        method<int(S, S, int)>("getInteger", 915, a("caption"), a("lable"), a("value", 0)),
        method<int(S, S, int)>("getSize", 916, a("caption"), a("lable"), a("value", 1)),
        method<int(S, int)>("getLayer", 917, a("lable"), a("value", 0)),
        method<double(S, S, double, int)>("getDouble", 918, a("caption"), a("lable"), a("value", 0),
                                          a("digits", 1)),
        method<S(S, S)>("getOpenFilename", 919, a("filter", ""), a("path", "")),
        method<S(S)>("getSaveFilename", 920, a("filter", "")),
        method<S(S)>("getDirectory", 921, a("path", "")),
        method<S()>("getStatistic", 922),
        method<S()>("getToolbarState", 923),
        method<S()>("getVersion", 924),
        method<void(S)>("hideToolBar", 925),
        method<void(int, int)>("addFunctionKey", 926),
        method<void(int, S, S, S)>("addMacroKey", 927),
        method<void(S, Obj<kind::stringList>)>("addMacroMenuEntry", 928),
        method<void(S, S, S)>("addMacroToolButton", 929),
        method<void()>("updateMacros", 930),
        method<void(S)>("open", 931),
        method<void()>("print", 932),
        method<bool(int)>("resetShortcut", 933),
        method<void()>("save", 934),
        method<void()>("saveAs", 935),
        method<void()>("screenshot", 936),
        method<void()>("setCell", 937),
        method<void()>("setCellname", 938),
        method<void(S, bool)>("setMenuEnabled", 939),
        method<void(S, bool)>("setToolbarEnabled", 940),
        method<void(bool)>("setSnapToGrid", 941),
        method<void(bool)>("setSnapToPoint", 942),
        method<void(bool)>("setSnapToMiddle", 943),
        method<void(bool)>("setSnapToLine", 944),
        method<void(bool)>("setSnapToCenter", 945),
        method<void(bool)>("setSnapToIntersection", 946),
        method<void(S)>("setToolbarState", 947),
        method<bool(S, S)>("setShortcut", 948),
        method<bool(int, S)>("setShortcut", 949),
        method<void(S, S)>("showMessage", 950),
        method<void(S)>("showStatus", 951),
        method<void(S)>("showToolBar", 952),
        method<Obj<kind::textEdit>()>("showTextEditor", 953),
        method<void(S, S)>("toolBarAdd", 954),
        method<void(int)>("setLayerSorting", 955),
        method<void(S)>("saveScreenshot", 956),
        method<void()>("group", 957),
        method<void()>("deleteActuellCell", 958),
        method<void()>("newCell", 959),
        method<PyPoint()>("getMousePoint", 960),
        method<void()>("macroPause", 961),
        method<void()>("trigger3dRenderAll", 962),
        method<void()>("trigger3dRenderSelect", 963),
        method<void()>("trigger3dRenderAuto", 964),
        property<Obj<kind::backgroundModule>>("backgroundTool", 965),
        property<Obj<kind::barcodeModule>>("barcodeTool", 967),
        property<Obj<kind::booleanHandler>>("booleanTool", 969),
        property<Obj<kind::drc>>("drcTool", 971),
        property<Obj<kind::extractionModule>>("extractionTool", 973),
        property<Obj<kind::netListModule>>("netlistTool", 975),
        property<Obj<kind::view3dModule>>("view3dTool", 977),
        property<S>("filename", 979),
        property<S>("macroToolbarName", 981),
        staticProperty<bool>("debug", 983),
        readOnlyProperty<Obj<kind::drawingField>>("drawing", HostApiSlot::LayoutDrawing).atFixedSlot(),
        method<int(S, S)>("executeMacro", HostApiSlot::LayoutExecuteMacro, a("filename"), a("parameter", ""))
            .atFixedSlot(),
        method<bool()>("objectExists", 985),
        method<bool()>("objectVisible", 986));
    // drawing and executeMacro use named HostApiSlot values with atFixedSlot instead of a number.
    // The numbering skips them, so objectExists follows debug's 983 with 985. drawing is the only
    // read-only property. executeMacro requires a filename, and its parameter defaults to an empty
    // string.
    static constexpr bool complete = true;
};

} // namespace sb
