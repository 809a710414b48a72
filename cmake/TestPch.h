// Precompiled for the test programs of the code with windows: the Qt headers and GoogleTest.
#pragma once
#ifdef __cplusplus
#include "QtPch.h"
#include <gtest/gtest.h>
#endif
