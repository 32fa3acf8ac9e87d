// TList: order, removal during a walk, appending during a walk.
#include <gtest/gtest.h>

#include <vector>

#include "platform/common/list.h"

namespace {

std::vector<int> Items(const TList<int>& list) {
  std::vector<int> out;
  for (int v : list) out.push_back(v);
  return out;
}

// AddFirst on a non-empty list goes before the current first element, and Count, First and Last
// must match what the walk shows.
TEST(TList, KeepsOrderOfAddLastAndAddFirst) {
  TList<int> list;
  list.AddLast(2);
  list.AddLast(3);
  list.AddFirst(1);
  EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.First(), 1);
  EXPECT_EQ(list.Last(), 3);

  TList<int> empty;
  empty.AddFirst(7);  // the first element of an empty list is also its last
  empty.AddLast(8);
  EXPECT_EQ(Items(empty), (std::vector<int>{7, 8}));
  EXPECT_EQ(empty.Last(), 8);
}

// Removing the element the walk stands on must not cut the walk short: 3 and 5 are still visited
// after 2 and 4 are removed, so all five appear in seen.
TEST(TList, RemovingTheVisitedElementKeepsTheWalkGoing) {
  TList<int> list;
  for (int i = 1; i <= 5; ++i) list.AddLast(i);
  std::vector<int> seen;
  for (int v : list) {
    seen.push_back(v);
    if (v % 2 == 0) list.Remove(v);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(list.Count(), 3);
}

// While on 2, element 3 is removed before the walk steps on, so it is never visited; 2 is then
// removed as well, and the next step still reaches 4.
TEST(TList, RemovingTheNextElementSkipsIt) {
  TList<int> list;
  for (int i = 1; i <= 5; ++i) list.AddLast(i);
  std::vector<int> seen;
  for (int v : list) {
    seen.push_back(v);
    if (v == 2) {
      list.Remove(3);
      list.Remove(2);  // and the current one as well
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(Items(list), (std::vector<int>{1, 4, 5}));
}

// Each visit below 4 appends its successor, so 1 adds 2, 2 adds 3 and 3 adds 4, and the walk ends
// after 4 with four visits.
TEST(TList, ElementsAppendedDuringAWalkAreVisited) {
  TList<int> list;
  list.AddLast(1);
  std::vector<int> seen;
  for (int v : list) {
    seen.push_back(v);
    if (v < 4) list.AddLast(v + 1);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));

  // Removing the last element and appending in the same step still reaches the new one.
  TList<int> tail;
  // Removing 10 leaves the list empty in the middle of the walk, yet the 11 appended in the same
  // step is still visited.
  tail.AddLast(10);
  seen.clear();
  for (int v : tail) {
    seen.push_back(v);
    if (v == 10) {
      tail.Remove(10);
      tail.AddLast(11);
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{10, 11}));
  EXPECT_EQ(Items(tail), (std::vector<int>{11}));
}

// Clearing on the first visit ends the walk at once: 2 and 3 are never visited, so visits stays 1.
TEST(TList, ClearDuringAWalkEndsIt) {
  TList<int> list;
  for (int i = 1; i <= 3; ++i) list.AddLast(i);
  int visits = 0;
  for (int v : list) {
    ++visits;
    if (v == 1) list.Clear();
  }
  EXPECT_EQ(visits, 1);
  EXPECT_TRUE(list.IsEmpty());
}

// Removing through a link invalidates it. RemoveFirst on an empty list gives 0, the default int.
// ListRemove of a value that is not there gives false.
TEST(TList, LinksRemoveFirstLastReverseAndSort) {
  auto list = CreateList<int>();
  auto link = ListAddLast(list, 5);
  ListAddLast(list, 1);
  ListAddFirst(list, 9);
  list->RemoveLink(link);
  EXPECT_FALSE(link.Valid());
  EXPECT_EQ(Items(*list), (std::vector<int>{9, 1}));
  ReverseList(list);
  EXPECT_EQ(Items(*list), (std::vector<int>{1, 9}));
  ListAddLast(list, 4);
  list->Sort([](const int& a, const int& b) { return a < b; });
  EXPECT_EQ(Items(*list), (std::vector<int>{1, 4, 9}));
  EXPECT_EQ(list->RemoveFirst(), 1);
  EXPECT_EQ(list->RemoveLast(), 9);
  EXPECT_EQ(CountList(list), 1);
  EXPECT_FALSE(ListRemove(list, 77));
  ClearList(list);
  EXPECT_EQ(CountList(list), 0);
  EXPECT_EQ(list->RemoveFirst(), 0);
}

// A WeakLink ties a link to its list. Passing it to another list is refused and leaves that list
// unchanged. A second removal of the same link, and a default WeakLink, both give false.
TEST(TList, AWeakLinkRemovesItsElementFromItsOwnListOnce) {
  TList<int> list, other;
  other.AddLast(7);
  list.AddLast(1);
  const TList<int>::WeakLink middle(list.AddLast(2), list);
  const TList<int>::WeakLink last(list.AddLast(3), list);
  list.AddLast(4);
  EXPECT_FALSE(other.RemoveLink(middle)) << "another list's link";
  EXPECT_EQ(Items(other), (std::vector<int>{7}));
  EXPECT_EQ(other.Count(), 1);
  EXPECT_TRUE(list.RemoveLink(middle));
  EXPECT_FALSE(list.RemoveLink(middle)) << "gone already";
  // Removed while a walk stands on it: the walk goes on to what follows.
  std::vector<int> walked;
  for (int v : list) {
    walked.push_back(v);
    if (v == 3) list.RemoveLink(last);
  }
  EXPECT_EQ(walked, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(Items(list), (std::vector<int>{1, 4}));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.RemoveLink(TList<int>::WeakLink())) << "a link of no list";
}

}  // namespace
