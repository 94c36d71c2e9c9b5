#pragma once
// A fresh, private ZEL_HOME for one test; removed again afterwards.
#include <string>

namespace testsupport {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
  std::string m_previous;
  bool m_hadPrevious = false;
};

}  // namespace testsupport
