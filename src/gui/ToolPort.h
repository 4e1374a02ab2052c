#pragma once
// The work of the export and device commands once their guards have passed. The export
// and device modules implement it; until then NullTools reports that the work is missing.

#include <functional>
#include <string>

namespace dl {

class ToolPort {
  public:
    virtual ~ToolPort() = default;
    // Each returns false when the work is not available in this build.
    virtual bool SaveJpeg() = 0;
    virtual bool SaveAvi() = 0;
    virtual bool Print() = 0;
    virtual bool Backup() = 0;
    virtual bool ConvertKml() = 0;
    virtual bool ConvertGpx() { return false; }
    virtual bool ConvertCsv() { return false; }
    virtual bool EvidencePack() { return false; }
    virtual bool DeviceSetting(const std::string& cardFolder) = 0;
    virtual bool SdInitialize() = 0;
};

class NullTools : public ToolPort {
  public:
    bool SaveJpeg() override { return false; }
    bool SaveAvi() override { return false; }
    bool Print() override { return false; }
    bool Backup() override { return false; }
    bool ConvertKml() override { return false; }
    bool DeviceSetting(const std::string&) override { return false; }
    bool SdInitialize() override { return false; }
};

}  // namespace dl
