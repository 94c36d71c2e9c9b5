#pragma once
// A recording stand-in for the desktop's opener: a folder with an
// "xdg-open" first on PATH that appends its arguments, one a line, and then
// "--" to a record file. PATH comes back when the object goes.
#include <string>
#include <vector>

namespace testsupport {

// Writes a program that records its arguments that way.
void WriteRecorder(const std::string& path, const std::string& record);

class RecordingOpener {
 public:
  explicit RecordingOpener(const std::string& folder);
  ~RecordingOpener();
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;

  // The lines recorded, once every program started here has ended.
  std::vector<std::string> Recorded() const;
  const std::string& Folder() const { return m_folder; }
  const std::string& Record() const { return m_record; }

 private:
  std::string m_folder;
  std::string m_record;
  std::string m_oldPath;
};

}  // namespace testsupport
