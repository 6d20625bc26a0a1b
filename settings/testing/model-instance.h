// An instance for the conversion services: the hand-built instance with its default record
// built as instance creation builds it (defaults, then the model's derivation), and the language
// module loaded for the paper names.
#ifndef VELMAR_SETTINGS_TESTING_MODEL_INSTANCE_H
#define VELMAR_SETTINGS_TESTING_MODEL_INSTANCE_H

#include <windows.h>

#include <string>

#include "settings/testing/instance-fixture.h"

class ModelInstance {
 public:
  explicit ModelInstance(InstanceOptions options = {});
  ~ModelInstance();
  DriverInstance* instance() { return fixture_->instance(); }
  CompleteDevmode* defaults() { return fixture_->defaults(); }
  CompleteDevmode* CopyOfDefaults() { return fixture_->CopyOfDefaults(); }
  PrinterSettings* Printer(CompleteDevmode* record) { return PrinterPartOf(instance(), record); }

 private:
  HMODULE language_;
  std::unique_ptr<InstanceFixture> fixture_;
};

inline std::u16string Text(const WCHAR* text) { return std::u16string(text); }

#endif
