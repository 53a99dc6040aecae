/*
 * Collects the targeting of an ad request in the builder's own AdRequest. Each setter returns the
 * same builder, so calls chain; Build copies the record, so the builder can be changed and built
 * again without touching earlier requests.
 */
#include "adnet/ad_request.h"

#include <utility>

namespace adnet {

AdRequestBuilder& AdRequestBuilder::AddTestDevice(std::string deviceId) {
    // Repeated ids stay in the list, in call order.
    m_request.testDevices.push_back(std::move(deviceId));
    return *this;
}

AdRequestBuilder& AdRequestBuilder::AddKeyword(std::string keyword) {
    m_request.keywords.push_back(std::move(keyword));
    return *this;
}

AdRequestBuilder& AdRequestBuilder::SetGender(Gender gender) {
    m_request.gender = gender;
    return *this;
}

AdRequestBuilder& AdRequestBuilder::SetBirthday(Date birthday) {
    m_request.birthday = birthday;
    return *this;
}

AdRequestBuilder& AdRequestBuilder::TagForChildDirectedTreatment(bool childDirected) {
    m_request.childDirected = childDirected;
    return *this;
}

AdRequestBuilder& AdRequestBuilder::AddExtra(std::string key, std::string value) {
    m_request.extras[std::move(key)] = std::move(value);
    return *this;
}

}  // namespace adnet
