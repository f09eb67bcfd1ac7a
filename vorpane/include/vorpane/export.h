// Symbol visibility for the engine layer; every public declaration of libvorpane carries VORPANE_API.
#pragma once

#define VORPANE_API __attribute__((visibility("default")))
