#include "settings/testing/model-instance.h"

#include "settings/model/model-settings.h"
#include "settings/settings.h"

namespace {

constexpr char16_t kVelmarL[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL";

}  // namespace

ModelInstance::ModelInstance(InstanceOptions options) : language_(LoadLibraryW(kVelmarL)) {
  options.languageModule = language_;
  fixture_ = std::make_unique<InstanceFixture>(options);
  InitDefaultSettings(instance(), options.modelIndex);
  InitModelSettings(instance(), defaults());
}

ModelInstance::~ModelInstance() {
  if (language_) FreeLibrary(language_);
}
