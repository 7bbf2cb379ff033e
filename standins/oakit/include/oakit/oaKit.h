// Everything a client of the kit uses.
#pragma once

#include <oakit/oaBase.h>
#include <oakit/oaDesign.h>
#include <oakit/oaInfo.h>
#include <oakit/oaLib.h>
#include <oakit/oaNames.h>
#include <oakit/oaObject.h>
#include <oakit/oaParam.h>
#include <oakit/oaTcl.h>
#include <oakit/oaTech.h>
