/*
 * Builds, combines and inverts 4x4 transforms and applies them to points. Both product operators
 * go through Multiply with a separate result, and the determinant and both inversions go through
 * GetAdjugate. In a product a * b applied to a point, b acts first, so the order of operands is
 * the reverse of the order in which the transforms take effect. Point transforms skip the bottom
 * row, so they suit affine matrices and not perspective ones.
 */
#include "engine/Core/Matrix.h"

namespace Kelvane::Engine {

// The angle is in radians and a positive one turns +x towards +y: a quarter turn takes (1, 0) to
// (0, 1).
Mtx44 Mtx44::MakeRotationZ(float _angle)
{
    const float c = Math::Cos(_angle);
    const float s = Math::Sin(_angle);
    return Mtx44(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

Mtx44 Mtx44::MakeScale(const Vec3& _s)
{
    return Mtx44(_s.x, 0, 0, 0, 0, _s.y, 0, 0, 0, 0, _s.z, 0, 0, 0, 0, 1);
}

Mtx44 Mtx44::MakeTranslation(const Vec3& _t)
{
    return Mtx44(1, 0, 0, _t.x, 0, 1, 0, _t.y, 0, 0, 1, _t.z, 0, 0, 0, 1);
}

void Mtx44::Multiply(const Mtx44& _a, const Mtx44& _b, Mtx44& _out)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Row r of _a meets column c of _b. Elements of _out are written while both operands
            // are still being read, hence the ban on sharing storage.
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += _a.m_elements[4 * r + k] * _b.m_elements[4 * k + c];
            _out.m_elements[4 * r + c] = sum;
        }
    }
}

Mtx44 Mtx44::operator*(const Mtx44& _b) const
{
    Mtx44 result;
    Multiply(*this, _b, result);
    return result;
}

Mtx44& Mtx44::operator*=(const Mtx44& _b)
{
    // The product is built apart because Multiply would otherwise overwrite the left operand
    // halfway through.
    Mtx44 result;
    Multiply(*this, _b, result);
    return *this = result;
}

void Mtx44::Translate(const Vec3& _t)
{
    // Multiplying by a translation changes column 3 alone, so the other twelve elements stay as
    // they are. The offset passes through the existing transform: after a scale of 2, translating
    // by x = 5 moves the result by 10.
    for (int r = 0; r < 4; ++r) {
        const float* row = m_elements + 4 * r;
        m_elements[4 * r + 3] += row[0] * _t.x + row[1] * _t.y + row[2] * _t.z;
    }
}

Vec2 Mtx44::TransformPoint(const Vec2& _p) const
{
    const float* m = m_elements;
    return Vec2(m[0] * _p.x + m[1] * _p.y + m[3], m[4] * _p.x + m[5] * _p.y + m[7]);
}

Vec3 Mtx44::TransformPoint(const Vec3& _p) const
{
    const float* m = m_elements;
    return Vec3(m[0] * _p.x + m[1] * _p.y + m[2] * _p.z + m[3], m[4] * _p.x + m[5] * _p.y + m[6] * _p.z + m[7],
                m[8] * _p.x + m[9] * _p.y + m[10] * _p.z + m[11]);
}

Mtx44 Mtx44::GetAdjugate() const
{
    // Cofactor expansion by 2x2 minors; the same formula gives the adjugate in
    // either storage order, as the adjugate commutes with transposition.
    const float* m = m_elements;
    // s0 to s5 are the 2x2 minors of rows 0 and 1, c0 to c5 those of rows 2 and 3. Equal numbers
    // use the same column pair, in the order 01, 02, 03, 12, 13, 23.
    const float s0 = m[0] * m[5] - m[4] * m[1];
    const float s1 = m[0] * m[6] - m[4] * m[2];
    const float s2 = m[0] * m[7] - m[4] * m[3];
    const float s3 = m[1] * m[6] - m[5] * m[2];
    const float s4 = m[1] * m[7] - m[5] * m[3];
    const float s5 = m[2] * m[7] - m[6] * m[3];
    const float c5 = m[10] * m[15] - m[14] * m[11];
    const float c4 = m[9] * m[15] - m[13] * m[11];
    const float c3 = m[9] * m[14] - m[13] * m[10];
    const float c2 = m[8] * m[15] - m[12] * m[11];
    const float c1 = m[8] * m[14] - m[12] * m[10];
    const float c0 = m[8] * m[13] - m[12] * m[9];
    return Mtx44(m[5] * c5 - m[6] * c4 + m[7] * c3, -m[1] * c5 + m[2] * c4 - m[3] * c3,
                 m[13] * s5 - m[14] * s4 + m[15] * s3, -m[9] * s5 + m[10] * s4 - m[11] * s3,
                 -m[4] * c5 + m[6] * c2 - m[7] * c1, m[0] * c5 - m[2] * c2 + m[3] * c1,
                 -m[12] * s5 + m[14] * s2 - m[15] * s1, m[8] * s5 - m[10] * s2 + m[11] * s1,
                 m[4] * c4 - m[5] * c2 + m[7] * c0, -m[0] * c4 + m[1] * c2 - m[3] * c0,
                 m[12] * s4 - m[13] * s2 + m[15] * s0, -m[8] * s4 + m[9] * s2 - m[11] * s0,
                 -m[4] * c3 + m[5] * c1 - m[6] * c0, m[0] * c3 - m[1] * c1 + m[2] * c0,
                 -m[12] * s3 + m[13] * s1 - m[14] * s0, m[8] * s3 - m[9] * s1 + m[10] * s0);
}

float Mtx44::GetDeterminant() const
{
    const Mtx44 adjugate = GetAdjugate();
    const float* m = m_elements;
    // A matrix times its adjugate is the determinant times the identity, so row 0 times the
    // adjugate's column 0 is enough.
    return m[0] * adjugate[0] + m[1] * adjugate[4] + m[2] * adjugate[8] + m[3] * adjugate[12];
}

Mtx44 Mtx44::GetInverse() const
{
    Mtx44 inverse = GetAdjugate();
    const float* m = m_elements;
    // The determinant has to be taken before the loop, while the elements are still those of the
    // adjugate.
    const float scale = 1.0f / (m[0] * inverse[0] + m[1] * inverse[4] + m[2] * inverse[8] + m[3] * inverse[12]);
    for (float& element : inverse.m_elements)
        element *= scale;
    return inverse;
}

bool Mtx44::Invert()
{
    // The limit is absolute, not relative to the size of the elements. A uniform scale of 0.05 has
    // determinant 0.000125 and is refused although it has an inverse; a scale of 0.1 gives 0.001
    // and passes.
    constexpr float kLimit = std::bit_cast<float>(0x394CCCCDu);
    // One adjugate gives both the determinant and the inverse: picking inverts every node it walks.
    Mtx44 inverse = GetAdjugate();
    const float* m = m_elements;
    const float determinant = m[0] * inverse[0] + m[1] * inverse[4] + m[2] * inverse[8] + m[3] * inverse[12];
    if (determinant > -kLimit && determinant < kLimit)
        return false;
    const float scale = 1.0f / determinant;
    for (float& element : inverse.m_elements)
        element *= scale;
    *this = inverse;
    return true;
}

} // namespace Kelvane::Engine
