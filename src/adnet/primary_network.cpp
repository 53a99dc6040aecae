/*
 * Stores the application id and the initialised flag in the current engine's shared house state.
 */
#include "adnet/primary_network.h"

#include "adnet/house.h"

namespace adnet {

void PrimaryNetwork::Initialize(const std::string& appId) {
    House::PrimaryAppId() = appId;
    House::PrimaryInitialized() = true;
}

bool PrimaryNetwork::IsInitialized() { return House::PrimaryInitialized(); }

}  // namespace adnet
