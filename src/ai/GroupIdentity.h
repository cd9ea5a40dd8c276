#pragma once
// The group number of a registered object.
#include "platform/scene/Component.h"

class GroupIdentity : public Component {
public:
    int ID = 0;
    // Stores the id and tints the object through its ColorByGroup, if any.
    void SetID(int id);
    void VisitFields(FieldVisitor& v) override { v("ID", ID); }
};
