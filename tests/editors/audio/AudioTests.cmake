# The audio tests join test_editors; they encode their FLAC fixtures with libFLAC itself.
file(GLOB audio_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(test_editors PRIVATE ${audio_tests})
target_link_libraries(test_editors PRIVATE FLAC::FLAC)
