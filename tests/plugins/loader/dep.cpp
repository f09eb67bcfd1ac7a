// A library that a test plug-in links against and that is then nowhere the system loader looks.
extern "C" __attribute__((visibility("default"))) const char* loader_dep_title() { return "Needs a library"; }
