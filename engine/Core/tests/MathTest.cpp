/*
 * Checks the vector, quaternion and matrix types, mostly on values small enough to work out by
 * hand. Two conventions run through all of it: a default-constructed value is unset, marked by
 * NaN, and matrices act on column vectors, so in a product the right-hand factor is applied first.
 * Matrices are compared element by element through one helper, with a tolerance for rounding.
 */
#include "engine/Core/Matrix.h"
#include "engine/Core/Quaternion.h"
#include "engine/Core/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Kelvane::Engine;

namespace {
// A tolerance of 0 demands equal elements, which the in-place inverse tests rely on.
void ExpectNear(const Mtx44& _a, const Mtx44& _b, float _tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(_a[i], _b[i], _tolerance) << "element " << i;
}
} // namespace

TEST(MathUnset, DefaultValuesAreUnsetAndNeverEqual)
{
    EXPECT_FALSE(Vec2().IsSet());
    EXPECT_FALSE(Vec3().IsSet());
    EXPECT_FALSE(Quaternion().IsSet());
    EXPECT_FALSE(Mtx44().IsSet());
    EXPECT_TRUE(Vec3(1, 2, 3).IsSet());
    // This is the bit pattern of a quiet NaN. The bits are compared because a NaN is not equal
    // even to itself, which is also why two unset vectors differ and IsSet is needed.
    EXPECT_EQ(std::bit_cast<uint32_t>(Vec2().x), 0x7FC00000u);
    EXPECT_FALSE(Vec2() == Vec2());
    EXPECT_TRUE(Vec2() != Vec2());
    EXPECT_TRUE(Vec3() != Vec3());
    const Vec2 copy = Vec2();
    EXPECT_FALSE(copy.IsSet());
}

TEST(Vec2Arithmetic, FollowsTheComponentRules)
{
    const Vec2 a(3, 4);
    EXPECT_EQ(a + Vec2(1, 1), Vec2(4, 5));
    EXPECT_EQ(a - Vec2(1, 1), Vec2(2, 3));
    EXPECT_EQ(-a, Vec2(-3, -4));
    EXPECT_EQ(a * 2.0f, Vec2(6, 8));
    EXPECT_EQ(2.0f * a, Vec2(6, 8));
    EXPECT_EQ(a / 2.0f, Vec2(1.5f, 2));
    EXPECT_FLOAT_EQ(a.Length(), 5.0f);
    EXPECT_FLOAT_EQ(a.LengthSquared(), 25.0f);
    EXPECT_FLOAT_EQ(a.Distance(Vec2(0, 0)), 5.0f);
    EXPECT_FLOAT_EQ(a.DistanceSquared(Vec2(3, 0)), 16.0f);
    EXPECT_FLOAT_EQ(a.Dot(Vec2(2, -1)), 2.0f);
    EXPECT_FLOAT_EQ(a.GetNormalised().x, 0.6f);
    Vec2 b = a;
    b += Vec2(1, 1);
    b -= Vec2(2, 2);
    b *= 2.0f;
    b /= 4.0f;
    // Step by step: (3, 4) becomes (4, 5), (2, 3), (4, 6) and at last (1, 1.5).
    EXPECT_EQ(b, Vec2(1, 1.5f));
    b.Normalise();
    EXPECT_FLOAT_EQ(b.Length(), 1.0f);
    Vec2 zero(0, 0);
    zero.Normalise();
    // Normalising has no special case for length zero: 0 / 0 gives NaN, so callers must rule that
    // out themselves.
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y));
    EXPECT_TRUE(std::isinf((a / 0.0f).x));
    EXPECT_TRUE(Vec2(0.0f, 1) == Vec2(-0.0f, 1));
}

TEST(Vec3Arithmetic, FollowsTheComponentRules)
{
    Vec3 a(1, 2, 3);
    EXPECT_EQ(a + Vec3(1, 1, 1), Vec3(2, 3, 4));
    EXPECT_EQ(a - Vec3(1, 1, 1), Vec3(0, 1, 2));
    EXPECT_EQ(a * 2.0f, Vec3(2, 4, 6));
    EXPECT_EQ(Vec3(2, 6, 12) / a, Vec3(2, 3, 4));
    a += Vec3(1, 0, 0);
    a *= 0.5f;
    EXPECT_EQ(a, Vec3(1, 1, 1.5f));
    EXPECT_TRUE(a != Vec3(1, 1, 1));
}

TEST(QuaternionValue, AxisAngleInverseAndIdentity)
{
    const Quaternion q(Vec3(0, 0, 2), std::numbers::pi_v<float>);
    // Half of the angle pi has sine 1, which multiplies the axis as given, so z is 2; the cosine
    // of that half is 0 and becomes w.
    EXPECT_NEAR(q.z, 2.0f, 1e-6f); // the axis is not normalised
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
    const Quaternion p(1, 2, 3, 4);
    EXPECT_FLOAT_EQ(p.LengthSquared(), 30.0f);
    const Quaternion inverse = p.GetInverse();
    // The inverse is the conjugate over the squared length, 1 + 4 + 9 + 16 = 30, so it also holds
    // for quaternions that are not of unit length.
    EXPECT_FLOAT_EQ(inverse.x, -1.0f / 30);
    EXPECT_FLOAT_EQ(inverse.w, 4.0f / 30);
    EXPECT_FALSE(Quaternion::Identity != Quaternion(0, 0, 0, 1));
    EXPECT_TRUE(p != Quaternion(1, 2, 3, 5));
}

TEST(Mtx44Transforms, MapPointsAsColumnVectors)
{
    const Vec2 moved = Mtx44::MakeTranslation(Vec3(10, 20, 0)).TransformPoint(Vec2(1, 2));
    EXPECT_EQ(moved, Vec2(11, 22));
    const Vec2 turned = Mtx44::MakeRotationZ(std::numbers::pi_v<float> / 2).TransformPoint(Vec2(1, 2));
    // A quarter turn takes (x, y) to (-y, x), so (1, 2) lands on (-2, 1).
    EXPECT_NEAR(turned.x, -2.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
    const Vec3 scaled = Mtx44::MakeScale(Vec3(2, 3, 4)).TransformPoint(Vec3(1, 1, 1));
    EXPECT_EQ(scaled, Vec3(2, 3, 4));

    const Vec3 rotationScale = Mtx44::MakeRotationZ(std::numbers::pi_v<float> / 2).GetScale();
    // The lengths of the axes would give 1 here. The expected 0 is the cosine on the diagonal, so
    // the result is a true scale just for matrices without rotation.
    EXPECT_NEAR(rotationScale.x, 0.0f, 1e-6f);
    EXPECT_NEAR(rotationScale.y, 0.0f, 1e-6f);
    EXPECT_EQ(rotationScale.z, 1.0f);
    EXPECT_EQ(Mtx44::MakeTranslation(Vec3(5, 6, 7)).GetTranslation(), Vec3(5, 6, 7));
}

TEST(Mtx44Transforms, MultiplyAndTranslateCompose)
{
    const Mtx44 m = Mtx44::MakeRotationZ(0.3f) * Mtx44::MakeScale(Vec3(2, 3, 4));
    Mtx44 translated = m;
    translated.Translate(Vec3(1, -2, 5));
    // Translate works like a multiplication from the right: the offset is applied before the
    // rotation and scale already in the matrix.
    ExpectNear(translated, m * Mtx44::MakeTranslation(Vec3(1, -2, 5)));
    Mtx44 product = Mtx44::MakeTranslation(Vec3(1, 2, 3));
    // The new factor goes on the right, so (1, 1, 1) is doubled to (2, 2, 2) and then moved to (3,
    // 4, 5).
    product *= Mtx44::MakeScale(Vec3(2, 2, 2));
    // Scale first, then translate.
    EXPECT_EQ(product.TransformPoint(Vec3(1, 1, 1)), Vec3(3, 4, 5));
}

TEST(Mtx44Inverse, AdjugateOverDeterminant)
{
    // The entries have no symmetry, so an inverse with rows and columns swapped would fail; both
    // orders of the product are checked.
    const Mtx44 m(2, 0, 1, 3, 1, 3, 0, -1, 0, 1, 4, 2, 0.5f, 0, 0, 1);
    const Mtx44 inverse = m.GetInverse();
    ExpectNear(m * inverse, Mtx44::MakeIdentity());
    ExpectNear(inverse * m, Mtx44::MakeIdentity());
    EXPECT_NEAR(Mtx44::MakeScale(Vec3(2, 3, 4)).GetDeterminant(), 24.0f, 1e-5f);
    EXPECT_NEAR(Mtx44::MakeRotationZ(1.0f).GetDeterminant(), 1.0f, 1e-6f);

    Mtx44 invertible = Mtx44::MakeScale(Vec3(2, 2, 2));
    EXPECT_TRUE(invertible.Invert());
    ExpectNear(invertible, Mtx44::MakeScale(Vec3(0.5f, 0.5f, 0.5f)));
    // Inverting in place gives exactly the inverse's figures, so that a pick matches its result.
    Mtx44 general = m;
    EXPECT_TRUE(general.Invert());
    ExpectNear(general, inverse, 0.0f);

    Mtx44 nearlySingular = Mtx44::MakeScale(Vec3(0.01f, 0.01f, 1));
    // The determinant is 0.01 * 0.01 * 1 = 0.0001, which Invert already refuses. It then returns
    // false and leaves the matrix as it was.
    EXPECT_FALSE(nearlySingular.Invert());
    ExpectNear(nearlySingular, Mtx44::MakeScale(Vec3(0.01f, 0.01f, 1)), 0.0f);

    const Mtx44 singular = Mtx44::MakeScale(Vec3(0, 1, 1));
    // GetInverse has no such refusal: the determinant is 0, and this element becomes 0 / 0.
    EXPECT_FALSE(std::isfinite(singular.GetInverse()[5]));
}
