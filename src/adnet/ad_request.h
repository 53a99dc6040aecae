#pragma once
// An ad request of the primary network and the builder that makes it. The request
// carries what the caller set, unchanged; the house network serves every request
// alike (it ignores targeting), and nothing in a request is stored or sent anywhere.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace adnet {

enum class Gender { Unknown, Male, Female };

struct Date {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
};

struct AdRequest {
    std::vector<std::string> testDevices;
    std::vector<std::string> keywords;
    Gender gender = Gender::Unknown;
    std::optional<Date> birthday;
    /// Not set unless tagged either way.
    std::optional<bool> childDirected;
    std::map<std::string, std::string> extras;
};

class AdRequestBuilder {
public:
    AdRequestBuilder& AddTestDevice(std::string deviceId);
    AdRequestBuilder& AddKeyword(std::string keyword);
    AdRequestBuilder& SetGender(Gender gender);
    AdRequestBuilder& SetBirthday(Date birthday);
    AdRequestBuilder& TagForChildDirectedTreatment(bool childDirected);
    /// A later value for the same key replaces the earlier one.
    AdRequestBuilder& AddExtra(std::string key, std::string value);
    AdRequest Build() const { return m_request; }

private:
    AdRequest m_request;
};

}  // namespace adnet
