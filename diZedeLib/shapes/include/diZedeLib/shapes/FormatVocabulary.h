// Former place of the format's enumeration names; kept so that existing includes keep working.
#pragma once

#include <diZedeLib/FormatVocabulary.h>
