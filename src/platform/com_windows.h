#pragma once

// COM for the Windows sources of this folder: an interface pointer released
// when it goes, and COM set up on the calling thread for a scope.

namespace orvane {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// COM on the calling thread for as long as the object lives, in the model
// that `flags` (COINIT_ values) asks for. A thread that already has COM keeps
// it, in whichever model it has.
class ComScope {
 public:
  explicit ComScope(unsigned long flags);
  ~ComScope();
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

  // CoInitializeEx's answer (an HRESULT).
  long result() const { return result_; }
  // Whether COM can be used here: set up now, or before in either model.
  bool usable() const;

 private:
  long result_;
};

}  // namespace orvane
