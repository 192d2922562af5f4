// Stack, Queue and ByteArray over the plain array.
#include "engine/Collections/ByteArray.h"
#include "engine/Collections/Queue.h"
#include "engine/Collections/Stack.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine {
namespace {

TEST(Stack, LastInFirstOut)
{
    Stack<char> stack;
    stack.Push('a');
    stack.Push('b');
    stack.Push('c');
    EXPECT_EQ(stack.Top(), 'c');
    EXPECT_EQ(stack.Pop(), 'c');
    EXPECT_EQ(stack.Pop(), 'b');
    EXPECT_EQ(stack.Pop(), 'a');
    EXPECT_EQ(stack.GetCount(), 0u);
    // Three pushes are expected to reserve room for ten, and popping back to empty must keep it.
    EXPECT_EQ(stack.GetCapacity(), 10u);
}

TEST(Stack, PushOfItsOwnTopWhenFull)
{
    Stack<int> stack(1);
    stack.Push(5);
    // The single slot is taken, so this push must grow the storage while its argument may still
    // refer into the old block.
    stack.Push(stack.Top());
    EXPECT_EQ(stack.Pop(), 5);
    EXPECT_EQ(stack.Pop(), 5);
}

TEST(Stack, OfPointersLeavesTheObjectsAlive)
{
    int values[2] = {1, 2};
    {
        auto* stack = new Stack<int*>;
        stack->Push(&values[0]);
        stack->Push(&values[1]);
        // The objects sit in a local array, so a stack that deleted its pointers would free memory
        // that was never allocated.
        delete stack;
    }
    EXPECT_EQ(values[1], 2);
}

TEST(Queue, HolderTakesEntriesFromTheEnd)
{
    Queue<int> queue;
    queue.Add(1);
    queue.Add(2);
    EXPECT_EQ(queue[queue.GetCount() - 1], 2);
    queue.RemoveAt(queue.GetCount() - 1);
    EXPECT_EQ(queue.GetCount(), 1u);
}

TEST(ByteArray, ReservedScratchBufferAndGrow)
{
    ByteArray scratch(1024);
    const unsigned char* buffer = scratch.GetItems();
    // 1024 bytes are reserved, so the pointer taken before this add must stay valid.
    scratch.Add(0);
    EXPECT_EQ(scratch.GetCount(), 1u);
    EXPECT_EQ(scratch.GetItems(), buffer);
    scratch.Clear();
    scratch.SetCapacity(0);
    EXPECT_EQ(scratch.GetItems(), nullptr);

    auto* file = new ByteArray;
    // Expected to raise the count from 0 to 3, with the capacity going to 10.
    file->Grow(3);
    EXPECT_EQ(file->GetCapacity(), 10u);
    EXPECT_EQ(file->GetCount(), 3u);
    delete file;
}

} // namespace
} // namespace Kelvane::Engine
