// Member rows of layers, the host's layer table as a whole: static members only.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// Every row is static, so scripts call these on the class itself. num and number both take an
// integer and return a layer.
template <> struct ClassMembers<kind::layers> : BindingClass
{
    using Layer = Obj<kind::layer>;
    using Field = Obj<kind::drawingField>;
    // The technologyLayer rows share their names with netListModule's instance methods but carry
    // their own numbers. This table also adds technologyLayerGetParameter and
    // technologyLayerGetType. Three rows take a drawingField as their one argument.
    static constexpr auto rows = sb::rows(
        staticMethod<Layer(int)>("num", 883),
        staticMethod<Layer(int)>("number", 884),
        staticMethod<int(QString)>("findLayer", 885),
        staticMethod<void()>("showAllLayer", 886),
        staticMethod<void()>("hideAllLayer", 887),
        staticMethod<void()>("enableAllLayer", 888),
        staticMethod<void()>("disableAllLayer", 889),
        staticMethod<void()>("reset3dView", 890),
        staticMethod<int()>("layerMax", 891),
        staticMethod<void(Field)>("disableUnusedLayers", 892),
        staticMethod<void(Field)>("hideUnusedLayers", 893),
        staticMethod<void(Field)>("hideCurrentUnusedLayers", 894),
        staticMethod<void()>("technologyLevelFrom3d", 895),
        staticMethod<void()>("technologyLayerRemoveAll", 896),
        staticMethod<void(int, int)>("technologyLayerAdd", 897),
        staticMethod<void(int, int, int)>("technologyLayerSetParameter", 898),
        staticMethod<int(int, int)>("technologyLayerGetParameter", 899),
        staticMethod<int(int)>("technologyLayerGetType", 900),
        staticMethod<int(int)>("technologyLayerConductorSpaceing", 901),
        staticMethod<int(int)>("technologyLayerConductorSize", 902),
        staticMethod<int()>("maxLevel", 903),
        staticMethod<int(int)>("findLevel", 904),
        staticMethod<int()>("globalVia", 905),
        staticMethod<bool(QString)>("importLayerSettings", 906),
        staticProperty<int>("displayedLayers", 907));
    // displayedLayers, the last row, is the only property here. findLayer and importLayerSettings
    // are the only rows that take a string.
    static constexpr bool complete = true;
};

} // namespace sb
