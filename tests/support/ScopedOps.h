#pragma once
// Installs a seam's table of operations (data/BCSeams.h) for the life of a
// test and puts back the table it replaced. Fakes are plain functions (or
// capture-less lambdas) that record into the test's own statics.
template <class Ops, Ops (*Install)(const Ops&)>
class ScopedOps {
 public:
  explicit ScopedOps(const Ops& ops) : m_previous(Install(ops)) {}
  ~ScopedOps() { Install(m_previous); }
  ScopedOps(const ScopedOps&) = delete;
  ScopedOps& operator=(const ScopedOps&) = delete;

 private:
  Ops m_previous;
};
