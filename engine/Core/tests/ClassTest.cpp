/*
 * Exercises the runtime class descriptors, creation of objects by class name, the defaults of
 * Object, and the boxed Integer. A small hierarchy declared here gives every descriptor test its
 * parent chain, and descriptors are compared by address, since a name need not be unique.
 * Registration happens at namespace scope, so the registry tests find their classes ready when
 * they start.
 */
#include "engine/Core/Class.h"
#include "engine/Core/Integer.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kelvane::Engine;

namespace {
struct Component : Object {
    KELVANE_CLASS(Component, Object)
};
struct ServicesComponent : Component {
    KELVANE_CLASS(ServicesComponent, Component)
};
struct CenterComponent : ServicesComponent {
    KELVANE_CLASS(CenterComponent, ServicesComponent)
public:
    // Reading 7 back from an object created by name shows that its constructor ran.
    int m_marker = 7;
};
struct Application : Object {
    KELVANE_CLASS(Application, Object)
};
namespace first {
struct Lib : Component {
    KELVANE_CLASS(Lib, Component)
};
} // namespace first
namespace second {
struct Lib : Component {
    KELVANE_CLASS(Lib, Component)
};
} // namespace second

// A descriptor alone does not make a class creatable: Component has one too, yet creating it by
// name must give null because it is not registered here.
KELVANE_REGISTER_CLASS(CenterComponent);
KELVANE_REGISTER_CLASS(Application);

// Holds the same value as an Integer but has another class, which is enough to make Equals false.
struct DerivedInteger : Integer {
    KELVANE_CLASS(DerivedInteger, Integer)
public:
    using Integer::Integer;
};
} // namespace

TEST(ClassDescriptor, IsAWalksTheParentChain)
{
    const Class* center = CenterComponent::StaticClass();
    EXPECT_TRUE(center->IsA(center));
    EXPECT_TRUE(center->IsA(ServicesComponent::StaticClass()));
    EXPECT_TRUE(center->IsA(Component::StaticClass()));
    EXPECT_TRUE(center->IsA(Object::StaticClass()));
    EXPECT_FALSE(center->IsA(Application::StaticClass()));
    EXPECT_FALSE(Component::StaticClass()->IsA(center));
    EXPECT_EQ(center->GetName(), "CenterComponent");
    EXPECT_EQ(center->GetParent(), ServicesComponent::StaticClass());
    EXPECT_EQ(Object::StaticClass()->GetParent(), nullptr);
    // Repeated calls return the same descriptor, which is what lets the walk in IsA and these
    // tests compare pointers.
    EXPECT_EQ(CenterComponent::StaticClass(), center);
}

TEST(ClassDescriptor, SameNamesAreDifferentClasses)
{
    EXPECT_NE(first::Lib::StaticClass(), second::Lib::StaticClass());
    EXPECT_EQ(first::Lib::StaticClass()->GetName(), second::Lib::StaticClass()->GetName());
    EXPECT_FALSE(first::Lib::StaticClass()->IsA(second::Lib::StaticClass()));
}

TEST(ClassDescriptor, DescriptorIsAnObjectOfClassClass)
{
    EXPECT_EQ(Component::StaticClass()->GetClass(), Class::StaticClass());
    EXPECT_EQ(Class::StaticClass()->GetName(), "Class");
    EXPECT_TRUE(Class::StaticClass()->IsA(Object::StaticClass()));
}

TEST(ClassDescriptor, LooksUpObjectsThroughTheirDynamicClass)
{
    CenterComponent center;
    const Object* object = &center;
    EXPECT_EQ(object->GetClass(), CenterComponent::StaticClass());
    EXPECT_TRUE(IsInstanceOf<ServicesComponent>(object));
    EXPECT_FALSE(IsInstanceOf<Application>(object));
    EXPECT_FALSE(IsInstanceOf<Component>(nullptr));
}

TEST(ClassRegistry, CreatesRegisteredClassesByName)
{
    Object* created = Class::CreateObject("CenterComponent");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetClass(), CenterComponent::StaticClass());
    EXPECT_EQ(static_cast<CenterComponent*>(created)->m_marker, 7);
    // The caller owns what CreateObject returns and frees it through the Object pointer.
    delete created;
    Object* application = Class::CreateObject("Application");
    ASSERT_NE(application, nullptr);
    EXPECT_TRUE(IsInstanceOf<Application>(application));
    delete application;

    EXPECT_EQ(Class::FindCreatable("CenterComponent"), CenterComponent::StaticClass());
    // Known descriptors that were never registered, unknown names and null give null.
    EXPECT_EQ(Class::CreateObject("Component"), nullptr);
    EXPECT_EQ(Class::CreateObject("NoSuchClass"), nullptr);
    EXPECT_EQ(Class::CreateObject(""), nullptr);
    EXPECT_EQ(Class::CreateObject(nullptr), nullptr);
    EXPECT_EQ(Class::FindCreatable("NoSuchClass"), nullptr);
}

TEST(ObjectDefaults, CompareToAndCloneAreProgrammingErrors)
{
    Object object;
    // The statement runs in a child process, so its abort does not end the test run. The number is
    // part of the expected text: moving either assertion within its source changes it and fails
    // here.
    EXPECT_DEATH(object.CompareTo(object), "Engine/Core/Object:39");
    EXPECT_DEATH(object.Clone(), "Engine/Core/Object:44");
}

TEST(ObjectToString, NamesTheClassAndTheAddress)
{
    Integer value(5);
    // The qualified call bypasses Integer's own ToString, which would print the value; the class
    // name in the text still comes from the dynamic class.
    const std::string text = value.Object::ToString().CStr();
    char expected[32];
    // The cast to unsigned keeps the low 32 bits, so a 64-bit address is expected to show at most
    // eight hex digits.
    std::snprintf(expected, sizeof expected, "Integer@0x%x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(&value)));
    EXPECT_EQ(text, expected);
    Object plain;
    // With a start position of 0, rfind can match at the very beginning alone, which makes this a
    // prefix test.
    EXPECT_EQ(std::string(plain.ToString().CStr()).rfind("Object@0x", 0), 0u);
}

TEST(IntegerObject, ComparesEqualsAndPrints)
{
    const Integer three(3), otherThree(3), five(5);
    const DerivedInteger derivedThree(3);
    EXPECT_TRUE(three.Equals(otherThree));
    EXPECT_FALSE(three.Equals(five));
    EXPECT_FALSE(three.Equals(derivedThree));
    EXPECT_FALSE(three.Equals(Object()));
    // CompareTo gives the difference, 3 - 5 = -2, and not merely a sign.
    EXPECT_EQ(three.CompareTo(five), -2);
    EXPECT_EQ(five.CompareTo(three), 2);
    EXPECT_EQ(Integer(-7).ToString(), "-7");
    EXPECT_EQ(Integer(0).GetRefCount(), 0);
    EXPECT_TRUE(derivedThree.GetClass()->IsA(Integer::StaticClass()));
}

TEST(IntegerParse, ReadsSignBasePrefixAndDigits)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    // A leading 0 can select base eight: "017" is 8 + 7 = 15, and "019" stops at the 9 with 1,
    // though "08" reads as 8. Overlong input wraps modulo 2^32: 99999999999 - 23 * 4294967296 =
    // 1215752191.
    const Case cases[] = {
        {"-12", -12}, {"017", 15},   {"12ab", 12}, {"", 0},     {"0", 0},         {"0x1F", 31},
        {"0xff", 255}, {"-0x10", -16}, {"08", 8},  {"019", 1},  {"-", 0},         {"x1", 0},
        {"2147483647", 2147483647},   {"99999999999", 1215752191},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Integer::Parse(String(c.text)), c.value) << c.text;
}
