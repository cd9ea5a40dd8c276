#pragma once
// One include for the whole math vocabulary.
#include "Bounds.h"
#include "Color.h"
#include "LayerMask.h"
#include "Mathf.h"
#include "Matrix4x4.h"
#include "Quaternion.h"
#include "Vector2.h"
#include "Vector3.h"
