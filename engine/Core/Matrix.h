#pragma once
#include "engine/Core/Vector.h"

namespace Kelvane::Engine {

// 4x4 matrix, row-major: element (row r, column c) is at index 4r + c. Points are
// column vectors multiplied on the right, so the translation sits in 3, 7 and 11.
// The default value is unset (element 0 holds the NaN marker, the rest 0).
class Mtx44 {
public:
    Mtx44() : m_elements{Math::UnsetMarker()} {}
    Mtx44(float _m0, float _m1, float _m2, float _m3, float _m4, float _m5, float _m6, float _m7, float _m8,
          float _m9, float _m10, float _m11, float _m12, float _m13, float _m14, float _m15)
        : m_elements{_m0, _m1, _m2, _m3, _m4, _m5, _m6, _m7, _m8, _m9, _m10, _m11, _m12, _m13, _m14, _m15}
    {
    }

    static Mtx44 MakeIdentity() { return MakeScale(Vec3(1.0f, 1.0f, 1.0f)); }
    static Mtx44 MakeRotationZ(float _angle);
    static Mtx44 MakeScale(const Vec3& _scale);
    static Mtx44 MakeTranslation(const Vec3& _translation);
    // _out = _a * _b; _out must be neither operand.
    static void Multiply(const Mtx44& _a, const Mtx44& _b, Mtx44& _out);

    bool IsSet() const { return m_elements[0] == m_elements[0]; }
    float& operator[](int _index) { return m_elements[_index]; }
    float operator[](int _index) const { return m_elements[_index]; }
    const float* GetData() const { return m_elements; }

    Mtx44 operator*(const Mtx44& _b) const;
    Mtx44& operator*=(const Mtx44& _b);
    // this = this * MakeTranslation(_t), in place.
    void Translate(const Vec3& _t);

    // The diagonal, not corrected for rotation.
    Vec3 GetScale() const { return Vec3(m_elements[0], m_elements[5], m_elements[10]); }
    Vec3 GetTranslation() const { return Vec3(m_elements[3], m_elements[7], m_elements[11]); }
    // z taken as 0; no division by w.
    Vec2 TransformPoint(const Vec2& _p) const;
    Vec3 TransformPoint(const Vec3& _p) const;

    float GetDeterminant() const;
    // Transpose of the matrix of cofactors.
    Mtx44 GetAdjugate() const;
    // No guard: a singular matrix gives infinite or NaN elements.
    Mtx44 GetInverse() const;
    // Leaves the matrix unchanged and returns false when the determinant is too
    // close to 0 (below 0.0001953125 in magnitude).
    bool Invert();

private:
    float m_elements[16];
};

} // namespace Kelvane::Engine
