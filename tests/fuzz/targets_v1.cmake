# Fuzz targets of the version 1 side, the MIME parser and the version 1
# Sieve compiler and calendar library (included by tests/fuzz/CMakeLists.txt).
tw_fuzz_target(v1_stored_values DEPS tw_source_v1 TESTS test_source_v1 test_v1_store test_v1_email)
tw_fuzz_target(v1_change_set DEPS tw_source_v1 TESTS test_source_v1)
tw_fuzz_target(v1_keys DEPS tw_source_v1 tw_v1_store TESTS test_source_v1 test_v1_store)
tw_fuzz_target(v1_registry_record DEPS tw_v1_store_registry tw_v1_registry tw_platform_json
               TESTS test_v1_store_registry test_v1_registry)
tw_fuzz_target(mime_message DEPS tw_generic_email_mime tw_v1_email_message tw_v1_email
               TESTS test_generic_email_mime test_v1_email_message)
tw_fuzz_target(v1_sieve DEPS tw_v1_sieve tw_v1_common_scripts_functions TESTS test_v1_sieve)
tw_fuzz_target(v1_icalendar DEPS tw_v1_quillet tw_v1_groupware TESTS test_v1_quillet test_v1_groupware)
tw_fuzz_target(v1_vcard DEPS tw_v1_quillet tw_v1_groupware TESTS test_v1_quillet test_v1_groupware)
