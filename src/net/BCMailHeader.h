#pragma once
// BCMailHeader: the From, Subject, Date and message id of one message in the
// user's mailbox, as the mail checker found them. Each text is a heap copy,
// null until set.
class BCMailHeader {
 public:
  BCMailHeader() = default;
  BCMailHeader(const BCMailHeader&) = delete;
  BCMailHeader& operator=(const BCMailHeader&) = delete;
  virtual ~BCMailHeader();

  void SetFrom(const char* text);
  void SetSubject(const char* text);
  void SetDate(const char* text);
  void SetUidl(const char* text);

  const char* GetFrom() const { return m_from; }
  const char* GetSubject() const { return m_subject; }
  const char* GetDate() const { return m_date; }
  const char* GetUidl() const { return m_uidl; }

 private:
  char* m_from = nullptr;
  char* m_subject = nullptr;
  char* m_date = nullptr;
  char* m_uidl = nullptr;
};
