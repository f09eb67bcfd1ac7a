#include "game/object.h"

void Object_Preload() {}

void ContactListener::BeginContact(b2Contact*) {}
