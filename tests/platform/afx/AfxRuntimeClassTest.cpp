/*
 * Checks the run-time class records that let an object tell its kind and let a class make objects
 * by itself. The small window classes differ in what they declare: one is only dynamic, one can
 * also be created, and one declares nothing. The first test climbs from objects to their bases
 * through a table of cases, and the second reads the base links directly and creates an object
 * from its record.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/afx/Afx.h"
#include "platform/afx/AfxFrame.h"

namespace {

// A pane that can hold panes of its own kind, as a splitter holds a nested
// splitter, and a window of another kind beside it.
class Pane : public CWnd {
  DECLARE_DYNAMIC(Pane)
};
// The second argument becomes the base link that IsKindOf climbs, so it must name the direct base
// class.
IMPLEMENT_DYNAMIC(Pane, CWnd)

class NestedPane : public Pane {
  DECLARE_DYNCREATE(NestedPane)
};
IMPLEMENT_DYNCREATE(NestedPane, Pane)

class Other : public CWnd {};  // tells no kind of its own: it answers CWnd's

struct KindCase {
  const char* object;
  const CRuntimeClass* kind;
  bool is;
};

TEST(AfxRuntimeClass, IsKindOfFollowsTheBaseClassesUpToCObject) {
  Pane pane;
  NestedPane nested;
  Other other;
  CFrameWnd frame;
  const CObject* objects[] = {&pane, &nested, &other, &frame};
  const char* names[] = {"pane", "nested", "other", "frame"};
  const KindCase cases[] = {
      {"pane", RUNTIME_CLASS(Pane), true},        {"pane", RUNTIME_CLASS(CWnd), true},
      {"pane", RUNTIME_CLASS(CObject), true},     {"pane", RUNTIME_CLASS(NestedPane), false},
      {"nested", RUNTIME_CLASS(NestedPane), true}, {"nested", RUNTIME_CLASS(Pane), true},
      {"nested", RUNTIME_CLASS(CCmdTarget), true}, {"nested", RUNTIME_CLASS(CFrameWnd), false},
      {"other", RUNTIME_CLASS(CWnd), true},       {"other", RUNTIME_CLASS(Pane), false},
      {"frame", RUNTIME_CLASS(CFrameWnd), true},  {"frame", RUNTIME_CLASS(CView), false},
      {"frame", RUNTIME_CLASS(CWinThread), false},
  };
  for (const KindCase& c : cases) {
    const CObject* object = nullptr;
    // Each object name in the table must also be in names, at the same index as its object;
    // otherwise object stays null and the call below would go through a null pointer.
    for (size_t i = 0; i < std::size(names); ++i)
      if (std::string(names[i]) == c.object) object = objects[i];
    EXPECT_EQ(object->IsKindOf(c.kind) != FALSE, c.is) << c.object << " of " << c.kind->m_lpszClassName;
  }
}

TEST(AfxRuntimeClass, EachClassNamesItselfAndItsBase) {
  NestedPane nested;
  const CRuntimeClass* c = nested.GetRuntimeClass();
  EXPECT_STREQ(c->m_lpszClassName, "NestedPane");
  ASSERT_EQ(c->m_pBaseClass, RUNTIME_CLASS(Pane));
  EXPECT_EQ(RUNTIME_CLASS(Pane)->m_pBaseClass, RUNTIME_CLASS(CWnd));
  EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
  EXPECT_EQ(RUNTIME_CLASS(Pane)->CreateObject(), nullptr);  // DECLARE_DYNAMIC makes none
  // CreateObject hands over a new heap object, so the caller must delete it.
  std::unique_ptr<CObject> made(RUNTIME_CLASS(NestedPane)->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(Pane)));
}

}  // namespace
