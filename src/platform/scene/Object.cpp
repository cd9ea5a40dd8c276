#include "Object.h"

namespace {
int g_nextId = 1;
}

Object::Object() : life_(std::make_shared<ObjectLife>()), id_(g_nextId++) {}

Object::~Object() { life_->alive = false; }
